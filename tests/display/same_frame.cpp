// Exit status 0 when two indexed PNGs hold the same frame: the same size,
// indices and palette. For the window tests, which run in a shell.
#include <cstdio>

#include "png_read.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: same_frame A.png B.png\n");
    return 2;
  }
  const auto a = read_indexed_png(argv[1]);
  const auto b = read_indexed_png(argv[2]);
  if (!a || !b) {
    std::fprintf(stderr, "same_frame: cannot read %s as an indexed PNG\n", a ? argv[2] : argv[1]);
    return 2;
  }
  const bool same = a->width == b->width && a->height == b->height && a->pixels == b->pixels && a->palette == b->palette;
  if (!same) std::fprintf(stderr, "same_frame: %s and %s differ\n", argv[1], argv[2]);
  return same ? 0 : 1;
}
