#include "torvex/pcx.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "torvex/graphics.h"
#include "torvex/palette.h"

static_assert(std::endian::native == std::endian::little,
              "the header's 16-bit fields are read in place as little-endian");
static_assert(offsetof(Pcx_Header_Record, Xmax) == 8 && offsetof(Pcx_Header_Record, Ymax) == 10 &&
                  offsetof(Pcx_Header_Record, BytesPerLine) == 66,
              "the record must match the file's layout");

Pcx_Header_Record Pcx_Header = {};
std::uint8_t Load_Failed = 0;
std::string Load_Error;
std::string Load_Warning;

namespace {

constexpr long Header_Bytes = 128;
constexpr int Palette_Mark = 0x0C;

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value & 0xFFu);
  return text;
}

// What makes the file other than a 256-colour PCX picture, "" when nothing
// does. Only said, never acted on: such a file is decoded all the same.
std::string Standard_Problems(std::size_t header_got, bool marked) {
  std::string problems;
  const auto add = [&problems](const std::string& problem) {
    problems += (problems.empty() ? "" : "; ") + problem;
  };
  if (header_got < sizeof Pcx_Header) {
    add("the file ends inside the 128-byte header");
  } else {
    const Pcx_Header_Record& h = Pcx_Header;
    if (h.Manufacturer != 0x0A) add("manufacturer byte " + Hex(h.Manufacturer) + ", not 0Ah");
    if (h.Encoding != 1) add("encoding " + std::to_string(h.Encoding) + ", not 1 (run-length)");
    if (h.BitsPerPixel != 8) add("bits per pixel " + std::to_string(h.BitsPerPixel) + ", not 8");
    if (h.NPlanes != 1) add("planes " + std::to_string(h.NPlanes) + ", not 1");
  }
  if (!marked) add("no 0Ch mark before the palette");
  if (problems.empty()) return "";
  return "not a 256-colour PCX picture (" + problems + "); decoded as one all the same";
}

// Whether the byte before the palette is the mark. Leaves the stream where
// it was when the file is too short to have one.
bool Palette_Marked(std::FILE* file) {
  if (std::fseek(file, -(Palette_Bytes + 1), SEEK_END) != 0) return false;
  return std::fgetc(file) == Palette_Mark;
}

// One byte of the stream; past the end of the file the end-of-file value
// counts by its low byte, FFh: a run code of 63, then colour 255.
std::uint8_t Next_Byte(std::FILE* file) { return static_cast<std::uint8_t>(std::fgetc(file)); }

void Put_Picture_Byte(std::int32_t row, std::int32_t column, std::uint8_t colour) {
  const std::int64_t index = std::int64_t{row} * Page_Width + column;
  if (index < 0 || index >= Page_Bytes) return;
  Pages[Active_Page][index] = colour;
}

// Past the end of the file every code reads as a run of 63 pixels of colour
// 255 (both bytes FFh), so the rest of the decoding is known: from the
// current column, each line takes such runs until one passes its end. Filled
// directly, so a short file claiming huge lines costs no more than a page.
void Finish_With_End_Of_File_Runs(std::int32_t row, std::int32_t column, std::int32_t last_column,
                                  std::int32_t ymax) {
  constexpr std::int64_t run = 63;
  for (; row <= ymax && row < Page_Height; ++row, column = 0) {
    // The line end is tested after each run, so there is always at least one.
    const std::int64_t runs = column > last_column ? 1 : (std::int64_t{last_column} - column) / run + 1;
    const std::int64_t begin = std::int64_t{row} * Page_Width + column;
    const std::int64_t end = std::min<std::int64_t>(begin + runs * run, Page_Bytes);
    if (begin < end) std::memset(Pages[Active_Page] + begin, 0xFF, static_cast<std::size_t>(end - begin));
  }
}

void Decode_Pixels(std::FILE* file) {
  // Standard files pad each line to an even byte count; such a line is
  // BytesPerLine bytes long, the padding landing right of the picture.
  // Otherwise the line is Xmax + 1 pixels, whatever BytesPerLine says.
  const std::int32_t xmax = Pcx_Header.Xmax;
  const std::int32_t ymax = Pcx_Header.Ymax;
  const std::int32_t bytes_per_line = Pcx_Header.BytesPerLine;
  const std::int32_t last_column = bytes_per_line > xmax + 1 ? bytes_per_line - 1 : xmax;

  std::int32_t row = 0;
  std::int32_t column = 0;
  do {
    const std::uint8_t code = Next_Byte(file);
    if ((code & 0xC0) == 0xC0) {
      const int count = code & 0x3F;
      const std::uint8_t colour = Next_Byte(file);
      for (int n = 0; n < count; ++n) Put_Picture_Byte(row, column++, colour);
    } else {
      Put_Picture_Byte(row, column++, code);
    }
    // The line end is looked at only between codes: a run that passes it
    // runs on into the bytes that follow in the page.
    if (column > last_column) {
      column = 0;
      ++row;
    }
    if (std::feof(file)) {
      Finish_With_End_Of_File_Runs(row, column, last_column, ymax);
      return;
    }
    // From row 200 on every byte falls past the page, so decoding further
    // could change nothing.
  } while (row <= ymax && row < Page_Height);
}

}  // namespace

void Load_PCX(const char* name) {
  Load_Warning.clear();
  errno = 0;
  std::FILE* file = std::fopen(name, "rb");
  // A folder opens for reading here, though nothing can be read from it.
  struct stat info;
  if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    file = nullptr;
    errno = EISDIR;
  }
  if (file == nullptr) {
    Load_Failed = 1;
    Load_Error = errno != 0 ? std::strerror(errno) : "unknown error";
    return;
  }
  // No read or seek is checked: a short file leaves the rest of the header
  // and palette as they were, and the pixel data runs on as FFh.
  const std::size_t header_got = std::fread(&Pcx_Header, 1, sizeof Pcx_Header, file);
  Load_Warning = Standard_Problems(header_got, Palette_Marked(file));
  (void)std::fseek(file, -Palette_Bytes, SEEK_END);
  [[maybe_unused]] const std::size_t palette_got = std::fread(Palette, 1, Palette_Bytes, file);
  Palette_To_6_Bits();
  Set_Palette(Palette);

  (void)std::fseek(file, Header_Bytes, SEEK_SET);
  Decode_Pixels(file);
  std::fclose(file);
}
