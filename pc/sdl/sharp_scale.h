// The frame blown up to any size while keeping its pixels sharp, done on the
// CPU for outputs that have no GPU to do it: as if each pixel were first
// repeated a whole number of times across and down (just enough to cover the
// output) and the result then smoothed down to the output's size. Pixels
// keep hard, even edges; only where a frame pixel's edge falls inside an
// output pixel do the two colours mix, so each edge blurs by one output
// pixel at most.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class SharpScale {
 public:
  // Scales 320 x 200 frames to `width` x `height` output pixels (each 1 or
  // more).
  SharpScale(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Writes the frame, each index through `colours` (any 32-bit pixel format
  // of four 8-bit channels), into `out`, whose rows are `pitch` bytes apart.
  void draw(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours, void* out,
            int pitch) const;

  // Where one output column or row samples the frame: `first` and the next
  // one, the next weighing `weight` / 256 (0: `first` alone).
  struct Tap {
    int first = 0;
    int weight = 0;
  };

 private:
  // The columns again as runs: `count` outputs of one frame pixel, or a
  // single mixed one.
  struct Run {
    Tap tap;
    int count = 0;
  };

  int width_;
  int height_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<Run> runs_;
};

}  // namespace pc
