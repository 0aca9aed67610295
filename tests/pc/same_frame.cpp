// Exit status 0 when two indexed PNGs hold the same frame: the same
// indices and palette, the first at the size of the second or blown up from
// it by whole numbers. For the window tests, which run in a shell.
#include <cstdio>
#include <string_view>

#include "tests/support/blown_up.h"
#include "tests/support/png_read.h"
#include "os/command_line.h"

namespace {

constexpr const char* kUsage = "usage: same_frame A.png B.png\n";

}  // namespace

int main(int argc, char** argv) {
  if (os::answered_help(argc, argv, kUsage,
                           "Checks that two indexed PNGs hold the same frame: the same indices and\n"
                           "palette, A at B's size or blown up from it by whole numbers.\n"
                           "Status: 0 they do, 1 they differ, 2 wrong arguments or a file that is no\n"
                           "indexed PNG.\n")) {
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto a = read_indexed_png(argv[1]);
  const auto b = read_indexed_png(argv[2]);
  if (!a || !b) {
    std::fprintf(stderr, "same_frame: cannot read %s as an indexed PNG\n", a ? argv[2] : argv[1]);
    return 2;
  }
  const bool same = is_blown_up(a->pixels, a->width, a->height, b->pixels, b->width, b->height) &&
                    a->palette == b->palette;
  if (!same) std::fprintf(stderr, "same_frame: %s and %s differ\n", argv[1], argv[2]);
  return same ? 0 : 1;
}
