#include "pc.h"
#include "rotate.h"

int main() {
  pc::power_on("rotate");
  return Rotate_Main();
}
