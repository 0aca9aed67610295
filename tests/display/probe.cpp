// A minimal mode 13h program for testing the switched-on machine from the
// outside: it shows frame after frame, each one colour brighter, until the
// keyboard reports the release of Esc.
#include <vector>

#include "pc.h"

namespace {

int probe() {
  pc::int10(0x0013);
  std::vector<std::uint8_t> scr(pc::kFrameBytes);
  for (std::uint8_t n = 1;; ++n) {
    scr.assign(scr.size(), n);
    pc::block_copy(pc::frame_memory(), scr.data(), scr.size());
    if (pc::inp(pc::kPortKeyboardData) == 0x81) break;
  }
  pc::int10(0x0003);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::run("probe", argc, argv, probe); }
