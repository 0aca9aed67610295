/*
 * Checks the PCX encoder twice over: against codes worked out by hand for single lines, and by
 * reading its output back with read_pcx. The remaining tests patch header bytes to see which
 * layouts the reader turns down, and look up the palette at its fixed place after the pixel data.
 */
#include <gtest/gtest.h>


#include "tests/formats/test_pictures.h"
#include "formats/pcx_file.h"
#include "formats/picture_readers.h"

namespace {

using pictures::IndexedPicture;

// Fixes the palette to eight-bit colours for this file. The leading :: is needed because this
// overload hides the outer one.
IndexedPicture picture_of(int width, int height, Bytes pixels) {
  return ::picture_of(width, height, std::move(pixels), eight_bit_colour);
}

Bytes repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PcxEncoder, OneLineEncodesToTheExpectedCodes) {
  struct Case {
    const char* name;
    int width;
    Bytes line;
    Bytes codes;  // worked out by hand from the run-length rules
  };
  // A code byte is 0xC0 plus a count of up to 63, followed by the value, so three 9s become 0xC3,
  // 9. A single value of 0xC0 or more would itself look like a count and needs 0xC1 before it. The
  // 130 pixels split as 63 + 63 + 4.
  const Case cases[] = {
      {"run then a high single", 4, {9, 9, 9, 0xC8}, {0xC3, 9, 0xC1, 0xC8}},
      {"runs capped at 63", 130, repeat(130, 0x20), {0xFF, 0x20, 0xFF, 0x20, 0xC4, 0x20}},
      {"odd width gets a filler byte", 3, {7, 8, 7}, {7, 8, 7, 0}},
      {"filler may join a run of zeros", 3, {0, 0, 0}, {0xC4, 0}},
      {"lone 0xC0 is a run of one", 1, {0xC0}, {0xC1, 0xC0, 0}},
  };
  for (const Case& c : cases) {
    const Bytes file = pictures::encode_pcx(picture_of(c.width, 1, c.line));
    // 128 header bytes come before the codes, and a marker byte with 768 palette bytes after them.
    ASSERT_EQ(file.size(), 128 + c.codes.size() + 769) << c.name;
    EXPECT_EQ(Bytes(file.begin() + 128, file.end() - 769), c.codes) << c.name;
  }
}

TEST(PcxEncoder, TrickyPicturesSurviveARoundTrip) {
  // Pseudo-random pixels from a few values give short and long runs and
  // high singles in every mix.
  Bytes scattered;
  std::uint32_t state = 12345;
  const std::uint8_t values[] = {0, 1, 0xC0, 0xFF};
  for (int i = 0; i < 37 * 11; ++i) {
    // The fixed seed and wrapping unsigned arithmetic give the same picture on every run. The
    // value is picked from bit 16 up, as the lowest bits of such a generator repeat after a few
    // steps.
    state = state * 1103515245u + 12345u;
    scattered.push_back(values[(state >> 16) % 4]);
  }
  struct Case {
    const char* name;
    int width, height;
    Bytes pixels;
  };
  // The parts must add up to width times height: in the first case 200, then 63 + 64 + 73, then 3
  // + 197 make three rows of 200. The second puts equal values on both sides of a row end, where a
  // run has to stop.
  const Case cases[] = {
      {"long runs and exact run limits", 200, 3,
       join({repeat(200, 0xC5), repeat(63, 1), repeat(64, 2), repeat(73, 3),
             join({repeat(1, 0xBF), repeat(1, 0xC0), repeat(1, 0xFF)}), repeat(197, 0xBF)})},
      {"runs ending at the line end, same value after it", 7, 4,
       join({repeat(7, 0xD0), repeat(3, 0xD0), repeat(4, 5), repeat(7, 5), repeat(7, 0)})},
      {"one column", 1, 5, {0, 0xC0, 0xC0, 63, 255}},
      {"scattered", 37, 11, scattered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(c.width * c.height));
    const IndexedPicture picture = picture_of(c.width, c.height, c.pixels);
    const PcxContents pcx = read_pcx(pictures::encode_pcx(picture));
    ASSERT_EQ(pcx.problem, "");
    EXPECT_EQ(pcx.manufacturer, 10);
    EXPECT_EQ(pcx.version, 5);
    EXPECT_EQ(pcx.encoding, 1);
    EXPECT_EQ(pcx.bits_per_pixel, 8);
    EXPECT_EQ(pcx.xmin, 0);
    EXPECT_EQ(pcx.ymin, 0);
    EXPECT_EQ(pcx.xmax, c.width - 1);
    EXPECT_EQ(pcx.ymax, c.height - 1);
    EXPECT_EQ(pcx.planes, 1);
    // Lines are padded to an even length, so width 37 takes 38 bytes, yet the pixels read back
    // must not include the filler.
    EXPECT_EQ(pcx.bytes_per_line, c.width % 2 == 0 ? c.width : c.width + 1);
    EXPECT_EQ(pcx.palette_info, 1);
    EXPECT_EQ(pcx.pixels, c.pixels);
  }
}

TEST(PcxFile, OtherLayoutsAreNamedBeforeTheirLinesAreRead) {
  struct Case {
    std::uint8_t planes, bits;
    const char* problem;
  };
  const Case cases[] = {
      {3, 8, "3 planes of 8 bits a pixel; only one plane of 8 bits is read"},
      {1, 4, "1 plane of 4 bits a pixel; only one plane of 8 bits is read"},
  };
  for (const Case& c : cases) {
    Bytes file = pictures::encode_pcx(picture_of(4, 2, Bytes(8, 7)));
    // Only the header is altered, at byte 65 for planes and byte 3 for bits; the encoded lines
    // stay as they were.
    file[65] = c.planes;
    file[3] = c.bits;
    EXPECT_EQ(read_pcx(file).problem, c.problem);
  }
}

TEST(PcxFile, PaletteFollowsTheMarkerAtTheVeryEnd) {
  const IndexedPicture picture = picture_of(2, 1, {3, 4});
  const Bytes file = pictures::encode_pcx(picture);
  // 3 and 4 differ and are below 0xC0, so each takes one byte. That puts the marker at 128 + 2 =
  // 130 and the palette from 131.
  ASSERT_EQ(file.size(), 128u + 2 + 1 + 768);
  EXPECT_EQ(file[130], 12);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(file[131 + 3 * i], i) << i;
    EXPECT_EQ(file[131 + 3 * i + 1], 255 - i) << i;
    EXPECT_EQ(file[131 + 3 * i + 2], i ^ 0x5A) << i;
  }
}

}  // namespace
