#include "pc.h"
#include "torvex.h"

int main() {
  return pc::run("torvex", [] {
    Run_Torvex();
    return 0;
  });
}
