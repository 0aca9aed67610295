/*
 * Decodes CEL and PCX files already in memory, with offsets and sizes written out as plain
 * numbers. Both readers return whatever they had filled in when a check failed, so a caller must
 * look at `problem` before using the pixels or palette. For PCX, the header is checked first, then
 * the lines are decoded in order, and the palette is taken last.
 */
#include "formats/picture_readers.h"

#include <string>

namespace {

// Reads the low byte first, so 40 01 gives 320. Checks no bounds: callers compare the file's size
// first.
int le16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

std::vector<pc::Rgb> palette_at(const Bytes& b, std::size_t at) {
  std::vector<pc::Rgb> palette(256);
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = {b[at + 3 * i], b[at + 3 * i + 1], b[at + 3 * i + 2]};
  }
  return palette;
}

}  // namespace

CelContents read_cel(const Bytes& file) {
  CelContents cel;
  if (file.size() < 800) {
    cel.problem = "shorter than header and palette";
    return cel;
  }
  cel.type_word = le16(file, 0);
  cel.width = le16(file, 2);
  cel.height = le16(file, 4);
  cel.palette = palette_at(file, 32);
  const std::size_t count = static_cast<std::size_t>(cel.width) * static_cast<std::size_t>(cel.height);
  // The size must match exactly, so both a truncated file and one with extra bytes at the end are
  // refused. A 320 x 200 picture needs 64800 bytes.
  if (file.size() != 800 + count) {
    cel.problem = "file holds " + std::to_string(file.size()) + " bytes, expected 800 + " +
                  std::to_string(count);
    return cel;
  }
  cel.pixels.assign(file.begin() + 800, file.end());
  return cel;
}

namespace {

// The header's fields, and whether they describe a picture this reader
// decodes; else pcx.problem says why not.
bool read_pcx_header(const Bytes& file, PcxContents& pcx) {
  if (file.size() < 128) {
    pcx.problem = "shorter than its header";
    return false;
  }
  pcx.manufacturer = file[0];
  pcx.version = file[1];
  pcx.encoding = file[2];
  pcx.bits_per_pixel = file[3];
  pcx.xmin = le16(file, 4);
  pcx.ymin = le16(file, 6);
  pcx.xmax = le16(file, 8);
  pcx.ymax = le16(file, 10);
  pcx.planes = file[65];
  pcx.bytes_per_line = le16(file, 66);
  pcx.palette_info = le16(file, 68);
  // The corners are inclusive, so xmin 0 and xmax 319 make a width of 320.
  pcx.width = pcx.xmax - pcx.xmin + 1;
  pcx.height = pcx.ymax - pcx.ymin + 1;
  // A line at least as wide as the picture is what lets read_pcx() cut `width` bytes from each
  // decoded line.
  if (pcx.width < 1 || pcx.height < 1 || pcx.bytes_per_line < pcx.width) {
    pcx.problem = "inconsistent size fields";
    return false;
  }
  // Told before the lines are decoded: read as one plane, a true-colour
  // picture's planes would only show as stray bytes.
  if (!pcx.of_256_colours()) {
    pcx.problem = std::to_string(pcx.planes) + (pcx.planes == 1 ? " plane" : " planes") + " of " +
                  std::to_string(pcx.bits_per_pixel) + " bits a pixel; only one plane of 8 bits is read";
    return false;
  }
  // The marker and palette take 1 + 768 bytes. This keeps marker_at in read_pcx() from wrapping or
  // falling inside the header.
  if (file.size() < 128 + 769) {
    pcx.problem = "shorter than header, marker and palette";
    return false;
  }
  return true;
}

// Decodes line `y`'s runs from `at` into `line`, stopping short of the
// palette's marker; "" when it filled the line, else what went wrong.
std::string decode_pcx_line(const Bytes& file, std::size_t& at, std::size_t marker_at, Bytes& line, int y) {
  std::size_t filled = 0;
  while (filled < line.size()) {
    if (at >= marker_at) return "pixel data stops inside line " + std::to_string(y);
    const std::uint8_t code = file[at++];
    std::size_t count = 1;
    std::uint8_t value = code;
    if ((code & 0xC0) == 0xC0) {
      // The low six bits are the count: C5 07 gives five pixels of value 7, while a lone 07 is one
      // pixel.
      count = code & 0x3F;
      if (at >= marker_at) return "run without a value in line " + std::to_string(y);
      value = file[at++];
      if (count == 0) return "run of 0 in line " + std::to_string(y);
    }
    if (filled + count > line.size()) return "run crosses the end of line " + std::to_string(y);
    for (std::size_t i = 0; i < count; ++i) line[filled++] = value;
  }
  return "";
}

}  // namespace

PcxContents read_pcx(const Bytes& file) {
  PcxContents pcx;
  if (!read_pcx_header(file, pcx)) return pcx;

  const std::size_t marker_at = file.size() - 769;
  std::size_t at = 128;
  Bytes line(static_cast<std::size_t>(pcx.bytes_per_line));
  for (int y = 0; y < pcx.height; ++y) {
    // `at` carries over from line to line, so each starts where the last one's runs ended. On
    // failure the lines before it stay in `pixels`.
    pcx.problem = decode_pcx_line(file, at, marker_at, line, y);
    if (!pcx.problem.empty()) return pcx;
    pcx.pixels.insert(pcx.pixels.end(), line.begin(), line.begin() + pcx.width);
  }
  // The decoder never moves `at` past the marker, so the difference cannot wrap.
  if (at != marker_at) {
    pcx.problem = std::to_string(marker_at - at) + " stray bytes between the lines and the palette";
    return pcx;
  }
  if (file[marker_at] != 12) {
    pcx.problem = "palette marker is " + std::to_string(file[marker_at]) + ", not 12";
    return pcx;
  }
  pcx.palette = palette_at(file, marker_at + 1);
  return pcx;
}
