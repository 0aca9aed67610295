#include "pc/pc.h"
#include "programs/descriptions.h"
#include "torvex/pcx.h"
#include "torvex/torvex.h"

int Torvex_Program(int argc, char** argv) {
  const int status = pc::run(programs::torvex.for_the_pc(), argc, argv, [] {
    Run_Torvex();
    return 0;
  });
  // A texture that could not be opened fails the run, however it ended.
  return Load_Failed ? 1 : status;
}
