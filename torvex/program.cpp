#include "pc/pc.h"
#include "torvex/pcx.h"
#include "torvex/torvex.h"

int Torvex_Program(int argc, char** argv) {
  const pc::Program torvex{
      .name = "torvex", .picture = "texture.PCX", .end_key = "type q", .end_console_code = 113};
  const int status = pc::run(torvex, argc, argv, [] {
    Run_Torvex();
    return 0;
  });
  // A texture that could not be opened fails the run, however it ended.
  return Load_Failed ? 1 : status;
}
