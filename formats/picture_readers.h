// Readers for the two picture formats, written apart from the writers so
// that a round trip checks the files against the formats, not against the
// writers' own idea of them. Each reports what is wrong instead of
// guessing past it. They take the whole file in memory, so the converter's
// CEL and PCX input and a fuzzer can share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/core/rgb.h"

using Bytes = std::vector<std::uint8_t>;

struct CelContents {
  std::string problem;  // empty when the file is well formed
  int type_word = 0;
  int width = 0;
  int height = 0;
  std::vector<pc::Rgb> palette;  // 256 entries, as stored
  Bytes pixels;                  // width x height, top row first
};

CelContents read_cel(const Bytes& file);

struct PcxContents {
  std::string problem;  // empty when the file is well formed
  int manufacturer = 0, version = 0, encoding = 0, bits_per_pixel = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int planes = 0, bytes_per_line = 0, palette_info = 0;
  int width = 0;
  int height = 0;
  Bytes pixels;                  // width x height, filler bytes dropped
  std::vector<pc::Rgb> palette;  // the 256 entries after the marker

  // The one layout decoded here: one plane of 8 bits, a palette of 256.
  // Known as soon as the header is read, even when a problem follows.
  bool of_256_colours() const { return planes == 1 && bits_per_pixel == 8; }
};

// Decodes every line on its own, exactly bytes_per_line bytes long: a run
// that would cross a line end, a run of 0, pixel data that stops short or
// runs into the palette, or a missing marker is a problem.
PcxContents read_pcx(const Bytes& file);
