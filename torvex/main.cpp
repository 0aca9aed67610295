#include "pc.h"
#include "torvex.h"

int main() {
  pc::power_on("torvex");
  Run_Torvex();
  return 0;
}
