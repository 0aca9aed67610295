/*
 * Turns a file into a list of at most 256 colours, choosing the parser by the text the file begins
 * with and not by its extension. Both text formats are split into lines first, then share one
 * routine for reading a colour. Anything else goes to the picture loader, which is given the path
 * again. Limits on the number of colours are checked once at the end, for all three sources.
 */
#include "converter/palette_file.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>

#include "converter/convert.h"
#include "converter/photo.h"
#include "formats/file_bytes.h"

namespace pictures {

namespace {

// A palette file is a few kilobytes; anything much longer is not one.
constexpr std::size_t kMostPaletteBytes = 1 << 20;

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Without this, a file with CRLF line ends would fail the exact "0100" comparison and the
    // digits-only check of the JASC count.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "R G B" at the start of a line, each 0 to 255; what follows (a GIMP
// colour's name) is left.
Rgb colour_of(const std::string& line, int number) {
  std::istringstream in(line);
  // Read as int, since a stream would take a uint8_t as a single character and 300 could not be
  // told from a valid value.
  int r = -1, g = -1, b = -1;
  in >> r >> g >> b;
  // Reaching the end of the line right after the third number is no failure, so "255 0 0" passes
  // without a name.
  if (!in || std::min({r, g, b}) < 0 || std::max({r, g, b}) > 255) {
    throw std::runtime_error("line " + std::to_string(number) + " is not three components from 0 to 255");
  }
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

std::vector<Rgb> gimp_palette(const std::vector<std::string>& lines) {
  std::vector<Rgb> colours;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#' || starts_with(line, "Name:") ||
        starts_with(line, "Columns:")) {
      continue;
    }
    // Skipped lines still count, so the number in an error is the line's place in the file, from
    // 1.
    colours.push_back(colour_of(line, static_cast<int>(i + 1)));
  }
  return colours;
}

std::vector<Rgb> jasc_palette(const std::vector<std::string>& lines) {
  if (lines.size() < 3 || lines[1] != "0100") throw std::runtime_error("JASC palette of an unknown version");
  const std::string& said = lines[2];
  if (said.empty() || said.size() > 3 || said.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("JASC palette without its colour count");
  }
  // At most three digits, so this cannot overflow; 0 and 257 to 999 get through here and are
  // refused by read_palette_file.
  const std::size_t count = std::stoul(said);
  // A count of 16 needs 19 lines, three of them header; lines beyond those are ignored.
  if (lines.size() < 3 + count) throw std::runtime_error("JASC palette ends before its " + said + " colours");
  std::vector<Rgb> colours;
  for (std::size_t i = 0; i < count; ++i) colours.push_back(colour_of(lines[3 + i], static_cast<int>(4 + i)));
  return colours;
}

}  // namespace

std::vector<Rgb> read_palette_file(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = load_file(path, kMostPaletteBytes);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<Rgb> colours;
  if (starts_with(text, "GIMP Palette")) {
    colours = gimp_palette(lines_of(text));
  } else if (starts_with(text, "JASC-PAL")) {
    colours = jasc_palette(lines_of(text));
  } else {
    // Otherwise a picture with a palette of its own.
    const SourcePicture picture = load_source(path, {0, 0, 0});
    if (!picture.indexed) throw std::runtime_error("neither a palette file nor a picture with a palette");
    colours.assign(picture.indexed->palette.begin(), picture.indexed->palette.end());
  }
  if (colours.empty()) throw std::runtime_error("the palette has no colours");
  if (colours.size() > 256) throw std::runtime_error("the palette has more than 256 colours");
  return colours;
}

}  // namespace pictures
