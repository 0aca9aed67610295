// Loading a 256-colour PCX picture into the active page, and its palette
// into the colour table.
#pragma once

#include <cstdint>
#include <string>

// The standard 128-byte PCX header, as it lies in the file (little-endian).
// Only Xmax, Ymax and BytesPerLine are used.
struct Pcx_Header_Record {
  std::uint8_t Manufacturer;
  std::uint8_t Version;
  std::uint8_t Encoding;
  std::uint8_t BitsPerPixel;
  std::int16_t Xmin;
  std::int16_t Ymin;
  std::int16_t Xmax;  // last column
  std::int16_t Ymax;  // last row
  std::uint16_t HDpi;
  std::uint16_t VDpi;
  std::uint8_t Colormap[48];
  std::uint8_t Reserved;
  std::uint8_t NPlanes;
  std::uint16_t BytesPerLine;  // bytes of one decoded line, even in standard files
  std::uint16_t PaletteInfo;
  std::uint16_t HScreenSize;
  std::uint16_t VScreenSize;
  std::uint8_t Filler[54];
};
static_assert(sizeof(Pcx_Header_Record) == 128, "the header is read whole from the file");

// The header of the last picture loaded.
extern Pcx_Header_Record Pcx_Header;
// 1 once a picture file could not be opened; never cleared.
extern std::uint8_t Load_Failed;
// Why the last failed open failed (the system's description), for the
// driver to report once the display is back in text mode.
extern std::string Load_Error;

// Why the last picture read is not a standard 256-colour PCX (manufacturer
// byte, encoding, bits per pixel, planes, palette mark), in one line; empty
// when it is one. The picture is decoded either way.
extern std::string Load_Warning;

// Reads the header, takes the last 768 bytes of the file as the palette
// (8-bit components, sent to the colour table at 6 bits), then decodes the
// run-length-coded pixels from byte 128 into the active page until Ymax + 1
// lines are complete. Pixels that would land outside the page are dropped.
void Load_PCX(const char* name);
