// A minimal mode 13h program for testing the switched-on machine from the
// outside: it shows frame after frame, each one colour brighter, until the
// keyboard reports the release of Esc. With PROBE_REPORT_KEYS set it also
// prints, one a line, each new byte port 60h shows ("scan 1C") and each
// console code it reads ("key 27"), so a test can see what reached it. With
// PROBE_REPORT_DRIVERS set (not empty) it names, after its first frame, each OpenGL
// driver or LLVM library mapped into the process ("mapped: PATH"), then says
// "looked at the maps".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

void report_drivers() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return;
  char line[4096];
  std::string last;
  while (std::fgets(line, sizeof line, maps)) {
    const char* path = std::strchr(line, '/');
    if (!path || (!std::strstr(path, "_dri.so") && !std::strstr(path, "libLLVM") && !std::strstr(path, "libgallium"))) {
      continue;
    }
    if (path != last) std::printf("mapped: %s", path);
    last = path;
  }
  std::fclose(maps);
  std::printf("looked at the maps\n");
  std::fflush(stdout);
}

int probe() {
  const bool report_keys = std::getenv("PROBE_REPORT_KEYS") != nullptr;
  const char* drivers = std::getenv("PROBE_REPORT_DRIVERS");
  const bool report_maps = drivers && *drivers;
  pc::int10(0x0013);
  std::vector<std::uint8_t> scr(pc::kFrameBytes);
  std::uint8_t last_scan = 0;
  for (std::uint8_t n = 1;; ++n) {
    scr.assign(scr.size(), n);
    pc::block_copy(pc::frame_memory(), scr.data(), scr.size());
    if (report_maps && n == 1) report_drivers();
    const std::uint8_t scan = pc::inp(pc::kPortKeyboardData);
    if (report_keys) {
      if (scan != last_scan) std::printf("scan %02X\n", scan);
      last_scan = scan;
      while (pc::dos_key_waiting()) std::printf("key %d\n", pc::dos_read_key());
      std::fflush(stdout);
    }
    if (scan == 0x81) break;
  }
  pc::int10(0x0003);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return pc::run({.name = "pc_probe", .end_key = "release Esc", .end_scan_code = 0x81}, argc, argv, probe);
}
