// What all three palette writers share: a picture a format cannot hold is
// refused before a pixel is read, whatever the writer.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tests/formats/test_pictures.h"
#include "formats/cel_file.h"
#include "formats/pcx_file.h"
#include "formats/png_picture.h"

namespace {

using pictures::IndexedPicture;

// Gives each writer pictures that break one limit of its format and expects std::invalid_argument.
// Every table row pairs a palette picture with a writer wrapped in one common signature, and the
// loop prints the row's name on failure. An RGB picture has another type, so it is checked after
// the loop.
TEST(PictureWriters, RefusePicturesTheirFormatCannotHold) {
  using Writer = std::function<void(const IndexedPicture&)>;
  const Writer cel = [](const IndexedPicture& p) { pictures::encode_cel(p); };
  const Writer pcx = [](const IndexedPicture& p) { pictures::encode_pcx(p); };
  const Writer png = [](const IndexedPicture& p) { pictures::encode_png(p); };
  // The pixel count is given apart from the size so that the two can disagree: plain(3, 2, 5) is
  // one byte short.
  const auto plain = [](int width, int height, std::size_t pixels) {
    return picture_of(width, height, std::vector<std::uint8_t>(pixels, 1), six_bit_colour);
  };
  IndexedPicture bright_cel = plain(3, 2, 6);
  // The formula gives entry 9 a blue of 63 - 9 = 54; 64 is the first value over the limit.
  bright_cel.palette[9].b = 64;
  struct Case {
    const char* name;
    Writer write;
    IndexedPicture picture;
  };
  const Case cases[] = {
      {"CEL: component above 63", cel, bright_cel},
      {"CEL: pixel block too short", cel, plain(3, 2, 5)},
      {"CEL: width 0", cel, plain(0, 2, 0)},
      {"CEL: height past 16 bits", cel, plain(1, 65536, 65536)},
      {"PCX: pixel block too short", pcx, plain(2, 2, 3)},
      {"PCX: width 0", pcx, plain(0, 1, 0)},
      {"PCX: padded line past 16 bits", pcx, plain(65535, 1, 65535)},
      {"PNG: pixel block too long", png, plain(3, 2, 7)},
      {"PNG: height 0", png, plain(3, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_THROW(c.write(c.picture), std::invalid_argument) << c.name;

  // Four pixels of three bytes need 12.
  pictures::RgbImage photo{2, 2, std::vector<std::uint8_t>(11, 0)};
  EXPECT_THROW(pictures::encode_png(photo), std::invalid_argument) << "true colour: a byte short";
}

}  // namespace
