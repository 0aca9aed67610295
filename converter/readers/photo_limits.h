// What the converter takes in at most, whatever a file claims. Every
// reader checks a picture's size against these before it decodes or
// allocates anything for its pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace readers {

inline constexpr int kMostSide = 8192;
inline constexpr std::int64_t kMostPixels = std::int64_t{kMostSide} * kMostSide;

// The largest file of a picture we take: the largest picture, stored
// uncompressed as the formats can hold it at most, four channels of 16 bits
// (a TIFF, or a PNG of stored blocks), is 512 MiB; one more MiB covers the
// headers and palettes. No file of a picture we take is larger, so reading
// further would only hold memory (a runaway download never ends).
inline constexpr int kMostBytesAPixel = 8;
inline constexpr std::size_t kMostFileBytes =
    std::size_t{kMostSide} * kMostSide * kMostBytesAPixel + (std::size_t{1} << 20);

// The child that runs a reader we cannot harden (see sandbox.h) gets this
// much address space, and this much processor time and wall-clock time.
// The address space covers its libraries, a HEIC or AVIF file (the others
// are read through the descriptor) and two copies of the largest picture at
// 4 bytes a pixel (an 8192 x 8192 BMP takes 800 MB of it). The time: the slowest of them, libheif, takes about 1 s of processor
// time for a 12-megapixel phone photo here, so some 6 s for the largest
// picture taken; a reader still busy after 10 s is in a loop.
inline constexpr std::size_t kChildAddressSpace = std::size_t{1} << 30;
inline constexpr int kChildSeconds = 10;

}  // namespace readers
