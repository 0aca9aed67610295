// The page's module: both programs on one copy of the PC, so that the page
// fetches and compiles it once. The page names the program to run in
// MODE13_PROGRAM, in the environment it gives each new instance.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "programs/descriptions.h"
#include "rotate/rotate.h"
#include "torvex/torvex.h"

int main(int argc, char** argv) {
  const char* asked = std::getenv("MODE13_PROGRAM");
  const std::string_view program = asked ? asked : "";
  if (program == programs::rotate.name) return Rotate_Program(argc, argv);
  if (program == programs::torvex.name) return Torvex_Program(argc, argv);
  std::fprintf(stderr, "mode13: MODE13_PROGRAM names no program: rotate or torvex\n");
  return 2;
}
