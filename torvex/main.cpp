#include "display/pc.h"
#include "pcx.h"
#include "torvex.h"

int main(int argc, char** argv) {
  bool ran_to_its_end = false;
  const int status = pc::run("torvex", argc, argv, [&] {
    Run_Torvex();
    ran_to_its_end = true;
    return 0;
  });
  // Ctrl-C, a closed window or the frame limit switch the PC off inside the
  // frame loop, after which the machine is back in text mode.
  if (!ran_to_its_end) Report_Load_Problems();
  return Load_Failed ? 1 : status;
}
