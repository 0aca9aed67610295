// CEL pictures: a 32-byte header, a 768-byte palette of 6-bit components,
// then the pixels uncompressed, row after row from the top.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "formats/indexed_picture.h"

namespace pictures {

inline constexpr std::uint16_t kCelTypeWord = 0x9119;
inline constexpr std::size_t kCelHeaderBytes = 32;
inline constexpr std::size_t kCelPixelOffset = kCelHeaderBytes + 768;
// Each side is a 16-bit header field.
inline constexpr int kCelLargestSide = 0xFFFF;

// The whole file image. Throws std::invalid_argument for a picture that
// does not fit 16-bit sides or has a palette component above 63.
std::vector<std::uint8_t> encode_cel(const IndexedPicture& picture);

void write_cel(const std::filesystem::path& path, const IndexedPicture& picture);

}  // namespace pictures
