// The converter's photo readers on files our own code writes: every
// format, photos stored turned or in CMYK, files cut short, headers
// claiming more than the limit, and the child process that runs the
// readers we cannot harden.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/converter/readers/decoded_photo.h"
#include "tools/formats/file_bytes.h"
#include "tools/converter/readers/read_photo.h"
#include "tools/converter/readers/sample_files.h"
#include "tools/converter/readers/sandbox.h"
#include "temp_folder.h"
#include "tests/tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using readers::DecodedPhoto;
using readers::SampleImage;

struct Seen {
  int r, g, b, a;
};

Seen seen_at(const DecodedPhoto& photo, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(photo.width) + static_cast<std::size_t>(x);
  if (photo.indexed()) {
    const readers::Colour& c = photo.palette[photo.indices[at]];
    return {c[0], c[1], c[2], 255};
  }
  const std::uint8_t* p = photo.rgba.data() + at * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The colour each quarter of `quarters` has.
constexpr std::array<std::array<int, 3>, 4> kQuarter = {{{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 240, 240}}};
enum { kRed, kGreen, kBlue, kWhite };

// The quarters' centres show colours a, b / c, d (top left, top right,
// bottom left, bottom right) within `tolerance`.
void expect_quarters(const DecodedPhoto& photo, std::array<int, 4> shown, int tolerance) {
  const int xs[2] = {photo.width / 4, photo.width * 3 / 4}, ys[2] = {photo.height / 4, photo.height * 3 / 4};
  for (int q = 0; q < 4; ++q) {
    const Seen s = seen_at(photo, xs[q % 2], ys[q / 2]);
    const auto& want = kQuarter[static_cast<std::size_t>(shown[static_cast<std::size_t>(q)])];
    EXPECT_NEAR(s.r, want[0], tolerance) << "quarter " << q;
    EXPECT_NEAR(s.g, want[1], tolerance) << "quarter " << q;
    EXPECT_NEAR(s.b, want[2], tolerance) << "quarter " << q;
    EXPECT_EQ(s.a, 255) << "quarter " << q;
  }
}

class PhotoReaders : public testing::Test {
 protected:
  fs::path write(const std::string& name, const Bytes& bytes) {
    const fs::path path = folder / name;
    pictures::save_file(path, bytes);
    return path;
  }
  ToolRun convert(const fs::path& input) {
    return run_tool(MODE13_PICTURE_EXE, {input.string(), (folder / "out.cel").string(), "--force"}, scratch.path());
  }

  TempFolder folder;
  TempFolder scratch;
};

struct Sample {
  const char* name;
  Bytes bytes;
  int tolerance;
  bool indexed = false;
};

std::vector<Sample> every_format(const SampleImage& image) {
  readers::JpegOptions progressive;
  progressive.progressive = true;
  return {
      {"photo.png", readers::sample_png(image), 0},
      {"interlaced.png", readers::sample_png(image, 0, true), 0},
      {"photo.jpg", readers::sample_jpeg(image), 12},
      {"progressive.jpg", readers::sample_jpeg(image, progressive), 12},
      {"photo.gif", readers::sample_gif(image), 0, true},
      {"lossy.webp", readers::sample_webp(image), 16},
      {"lossless.webp", readers::sample_webp(image, true), 0},
      {"photo.heic", readers::sample_heif(image, "heic"), 20},
      {"photo.avif", readers::sample_heif(image, "avif"), 20},
      {"photo.bmp", readers::sample_bmp(image), 0},
      {"photo.tga", readers::sample_tga(image), 0},
  };
}

TEST_F(PhotoReaders, EveryFormatShowsItsColours) {
  for (const Sample& sample : every_format(readers::quarters(64, 48))) {
    SCOPED_TRACE(sample.name);
    const DecodedPhoto photo = readers::read_photo(write(sample.name, sample.bytes));
    EXPECT_EQ(photo.width, 64);
    EXPECT_EQ(photo.height, 48);
    EXPECT_EQ(photo.indexed(), sample.indexed);
    EXPECT_EQ(photo.warning, "");
    expect_quarters(photo, {kRed, kGreen, kBlue, kWhite}, sample.tolerance);
  }
}

// Each EXIF orientation shows the stored quarters where a viewer shows
// them: the table is what the tag's definition says the picture's top
// left, top right, bottom left and bottom right are.
TEST_F(PhotoReaders, ExifOrientationTurnsThePhotoUpright) {
  const std::array<std::array<int, 4>, 8> upright = {{
      {kRed, kGreen, kBlue, kWhite},   // 1 as stored
      {kGreen, kRed, kWhite, kBlue},   // 2 mirrored left to right
      {kWhite, kBlue, kGreen, kRed},   // 3 turned half round
      {kBlue, kWhite, kRed, kGreen},   // 4 mirrored top to bottom
      {kRed, kBlue, kGreen, kWhite},   // 5 mirrored about the diagonal
      {kBlue, kRed, kWhite, kGreen},   // 6 stored a quarter turn anticlockwise
      {kWhite, kGreen, kBlue, kRed},   // 7 mirrored about the other diagonal
      {kGreen, kWhite, kRed, kBlue},   // 8 stored a quarter turn clockwise
  }};
  const SampleImage image = readers::quarters(64, 48);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    readers::JpegOptions options;
    options.orientation = orientation;
    std::vector<std::pair<std::string, Bytes>> files = {{"turned.jpg", readers::sample_jpeg(image, options)}};
    if (orientation == 6) {
      files.emplace_back("turned.png", readers::sample_png(image, 6));
      files.emplace_back("turned.webp", readers::sample_webp(image, true, 6));
    }
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      const DecodedPhoto photo = readers::read_photo(write(name, bytes));
      const bool turned = orientation >= 5;
      EXPECT_EQ(photo.width, turned ? 48 : 64);
      EXPECT_EQ(photo.height, turned ? 64 : 48);
      expect_quarters(photo, upright[static_cast<std::size_t>(orientation - 1)], 12);
    }
  }
}

// The case as a user met it: an 800 x 600 phone photo stored with
// orientation 6 is a portrait, and its CEL is one too.
TEST_F(PhotoReaders, PhonePhotoBecomesAnUprightCel) {
  readers::JpegOptions options;
  options.orientation = 6;
  const ToolRun run = convert(write("phone.jpg", readers::sample_jpeg(readers::quarters(800, 600), options)));
  ASSERT_EQ(run.status, 0) << run.error_output;
  const Bytes cel = pictures::load_file(folder / "out.cel");
  ASSERT_GE(cel.size(), 6u);
  EXPECT_LT(cel[2] | cel[3] << 8, cel[4] | cel[5] << 8);  // narrower than tall
}

// CMYK and YCCK JPEGs show their colours, as ImageMagick shows them. It
// takes every CMYK JPEG as stored inverted, Adobe's way, marker or not
// (browsers do too), so a plain one comes out as such a reader shows it.
TEST_F(PhotoReaders, CmykAndYcckJpegsShowTheirColours) {
  const SampleImage image = readers::quarters(64, 48);
  struct Case {
    const char* name;
    readers::JpegColours colours;
    bool adobe;
  };
  for (const Case& c : {Case{"cmyk.jpg", readers::JpegColours::cmyk, true},
                        Case{"ycck.jpg", readers::JpegColours::ycck, true},
                        Case{"plain-cmyk.jpg", readers::JpegColours::cmyk, false}}) {
    SCOPED_TRACE(c.name);
    readers::JpegOptions options;
    options.colours = c.colours;
    options.adobe_marker = c.adobe;
    const fs::path path = write(c.name, readers::sample_jpeg(image, options));
    const DecodedPhoto photo = readers::read_photo(path);
    if (c.adobe) expect_quarters(photo, {kRed, kGreen, kBlue, kWhite}, 16);
    // ImageMagick's own reading of the same file, pixel for pixel.
    if (!fs::exists("/usr/bin/convert")) continue;
    const fs::path shown = folder / "shown.rgb";
    const std::string command = "/usr/bin/convert '" + path.string() + "' -colorspace sRGB -depth 8 'rgb:" +
                                shown.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes theirs = pictures::load_file(shown);
    ASSERT_EQ(theirs.size(), 64u * 48 * 3);
    int worst = 0;
    for (std::size_t i = 0; i < 64 * 48; ++i) {
      for (std::size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(photo.rgba[i * 4 + k] - theirs[i * 3 + k]));
    }
    EXPECT_LE(worst, 2);
  }
}
}  // namespace
