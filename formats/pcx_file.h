// 256-colour PCX pictures (version 5): a 128-byte header, run-length
// encoded lines, then the marker byte 12 and a palette of 8-bit components.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "formats/indexed_picture.h"

namespace pictures {

inline constexpr std::size_t kPcxHeaderBytes = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;
// A line holds an even number of bytes in a 16-bit count.
inline constexpr int kPcxLargestSide = 0xFFFE;

// Lines hold an even number of bytes, so an odd width gets one filler byte.
int pcx_bytes_per_line(int width);

// The whole file image. Every line is encoded on its own: no run crosses a
// line end. Throws std::invalid_argument for a picture that does not fit
// the 16-bit header fields.
std::vector<std::uint8_t> encode_pcx(const IndexedPicture& picture);

void write_pcx(const std::filesystem::path& path, const IndexedPicture& picture);

}  // namespace pictures
