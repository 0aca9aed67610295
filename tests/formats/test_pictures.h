// Palette pictures built for the writers' tests: the pixels as given and
// every palette entry from one formula, so a test can tell entries apart.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/indexed_picture.h"

template <typename Colour>
pictures::IndexedPicture picture_of(int width, int height, std::vector<std::uint8_t> pixels, Colour colour) {
  pictures::IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = std::move(pixels);
  for (int i = 0; i < 256; ++i) picture.palette[static_cast<std::size_t>(i)] = colour(i);
  return picture;
}

// Components within 6 bits, as a CEL holds them.
inline pictures::Rgb six_bit_colour(int i) {
  return {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4), static_cast<std::uint8_t>(63 - i % 64)};
}

// Components over the whole 8 bits, as a PCX or PNG holds them.
inline pictures::Rgb eight_bit_colour(int i) {
  return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i ^ 0x5A)};
}
