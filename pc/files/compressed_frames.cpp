/*
 * Packs each frame's pixels as a zlib block of their own, with colours and number kept beside it
 * uncompressed, so any frame can be read or dropped alone. A running byte total follows each
 * change to the store.
 */
#include "pc/files/compressed_frames.h"

#include <zlib.h>

#include "pc/core/failure.h"

namespace pc {

void CompressedFrames::push(const Frame& frame) {
  // The worst case for zlib's output, so even pixels that do not compress fit.
  scratch_.resize(compressBound(kFrameBytes));
  uLongf size = static_cast<uLongf>(scratch_.size());
  if (compress2(scratch_.data(), &size, frame.pixels.data(), kFrameBytes, Z_BEST_SPEED) != Z_OK) {
    throw Failure("out of memory for the frames held");
  }
  Packed packed{std::vector<std::uint8_t>(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(size)),
                frame.colours, frame.number};
  bytes_ += cost(packed);
  frames_.push_back(std::move(packed));
}

void CompressedFrames::push_copy(const CompressedFrames& other, std::size_t index, long number) {
  const Packed& from = other.frames_.at(index);
  Packed packed{from.data, from.colours, number};
  bytes_ += cost(packed);
  frames_.push_back(std::move(packed));
}

void CompressedFrames::pop_front() {
  // Needs a frame to be held; its cost is read before the pop destroys it.
  bytes_ -= cost(frames_.front());
  frames_.pop_front();
}

void CompressedFrames::take_from(CompressedFrames& other) {
  for (Packed& packed : other.frames_) frames_.push_back(std::move(packed));
  // Moving a vector keeps its buffer and capacity, so the costs already summed still hold.
  bytes_ += other.bytes_;
  other.clear();
}

void CompressedFrames::clear() {
  frames_.clear();
  bytes_ = 0;
}

void CompressedFrames::get(std::size_t index, HeldFrame& out) const {
  const Packed& packed = frames_.at(index);
  // Goes in as the room available and comes back as the bytes written, so a short frame is refused
  // too.
  uLongf size = kFrameBytes;
  if (uncompress(out.pixels.data(), &size, packed.data.data(), static_cast<uLong>(packed.data.size())) != Z_OK ||
      size != kFrameBytes) {
    throw Failure("a frame held in memory is damaged");
  }
  out.colours = packed.colours;
  out.number = packed.number;
}

}  // namespace pc
