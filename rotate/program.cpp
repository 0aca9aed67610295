#include "pc/pc.h"
#include "rotate/rotate.h"

int Rotate_Program(int argc, char** argv) {
  const pc::Program rotate{
      .name = "rotate", .picture = "Q'Varen.Cel", .end_key = "release Esc", .end_scan_code = 0x81};
  return pc::run(rotate, argc, argv, Rotate_Main);
}
