#include "pcx.h"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "graphics.h"
#include "palette.h"

static_assert(std::endian::native == std::endian::little,
              "the header's 16-bit fields are read in place as little-endian");
static_assert(offsetof(Pcx_Header_Record, Xmax) == 8 && offsetof(Pcx_Header_Record, Ymax) == 10 &&
                  offsetof(Pcx_Header_Record, BytesPerLine) == 66,
              "the record must match the file's layout");

Pcx_Header_Record Pcx_Header = {};
std::uint8_t Load_Failed = 0;
std::string Load_Error;

namespace {

constexpr long Header_Bytes = 128;

// One byte of the stream; past the end of the file the end-of-file value
// counts by its low byte, FFh: a run code of 63, then colour 255.
std::uint8_t Next_Byte(std::FILE* file) { return static_cast<std::uint8_t>(std::fgetc(file)); }

void Put_Picture_Byte(std::int32_t row, std::int32_t column, std::uint8_t colour) {
  const std::int64_t index = std::int64_t{row} * Page_Width + column;
  if (index < 0 || index >= Page_Bytes) return;
  Pages[Active_Page][index] = colour;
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
    // From row 200 on every byte falls past the page, so decoding further
    // could change nothing.
  } while (row <= ymax && row < Page_Height);
}

}  // namespace

void Load_PCX(const char* name) {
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
  (void)std::fread(&Pcx_Header, 1, sizeof Pcx_Header, file);
  (void)std::fseek(file, -Palette_Bytes, SEEK_END);
  (void)std::fread(Palette, 1, Palette_Bytes, file);
  Palette_To_6_Bits();
  Set_Palette(Palette);

  (void)std::fseek(file, Header_Bytes, SEEK_SET);
  Decode_Pixels(file);
  std::fclose(file);
}
