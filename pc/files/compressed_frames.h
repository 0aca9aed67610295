// Frames held in memory compressed (zlib, at its fastest): a run's frames
// kept for later, a loop's or the last seconds', at a small part of their
// 65 KB each.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/core/output.h"

namespace pc {

// One frame as it was shown, taken back out of the store.
struct HeldFrame {
  std::array<std::uint8_t, kFrameBytes> pixels{};
  std::array<Rgb, 256> colours{};
  long number = 0;
  Frame frame() const { return Frame{pixels, colours, number}; }
};

class CompressedFrames {
 public:
  void push(const Frame& frame);
  // The `index`-th frame of `other` at the end of these, numbered
  // `number`: its compressed bytes copied, not compressed again.
  void push_copy(const CompressedFrames& other, std::size_t index, long number);
  void pop_front();
  // Moves every frame of `other` to the end of these.
  void take_from(CompressedFrames& other);
  void clear();
  std::size_t size() const { return frames_.size(); }
  bool empty() const { return frames_.empty(); }
  // What the frames take, in bytes.
  std::size_t bytes() const { return bytes_; }
  // The `index`-th frame held, oldest first, into `out`.
  void get(std::size_t index, HeldFrame& out) const;
  // Its number alone, without unpacking it.
  long number(std::size_t index) const { return frames_.at(index).number; }

 private:
  struct Packed {
    std::vector<std::uint8_t> data;
    std::array<Rgb, 256> colours;
    long number;
  };
  static std::size_t cost(const Packed& p) { return p.data.capacity() + sizeof(Packed); }

  std::deque<Packed> frames_;
  std::size_t bytes_ = 0;
  // Compressed into first, so that a frame kept takes one allocation of its size.
  std::vector<std::uint8_t> scratch_;
};

}  // namespace pc
