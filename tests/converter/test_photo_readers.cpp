// The converter's photo readers on files our own code writes: every
// format, photos stored turned or in CMYK, files cut short, headers
// claiming more than the limit, and the child process that runs the
// readers we cannot harden.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/readers/decoded_photo.h"
#include "formats/file_bytes.h"
#include "formats/picture_readers.h"
#include "converter/readers/photo_limits.h"
#include "converter/readers/read_photo.h"
#include "converter/readers/format_samples.h"
#include "converter/readers/sandbox.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"

// The HEVC encoder that libheif writes the HEIC samples with keeps a block
// of its own to the end of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using readers::DecodedPhoto;
using pictures::RgbImage;

struct Seen {
  int r, g, b, a;
};

Seen seen_at(const DecodedPhoto& photo, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(photo.width) + static_cast<std::size_t>(x);
  if (photo.indexed()) {
    const pc::Rgb& c = photo.palette[photo.indices[at]];
    return {c.r, c.g, c.b, 255};
  }
  const std::uint8_t* p = photo.rgba.data() + at * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The colour each quarter of `quarters` has.
enum { kRed, kGreen, kBlue, kWhite };

// The quarters' centres show colours a, b / c, d (top left, top right,
// bottom left, bottom right) within `tolerance`.
void expect_quarters(const DecodedPhoto& photo, std::array<int, 4> shown, int tolerance) {
  const int xs[2] = {photo.width / 4, photo.width * 3 / 4}, ys[2] = {photo.height / 4, photo.height * 3 / 4};
  for (int q = 0; q < 4; ++q) {
    const Seen s = seen_at(photo, xs[q % 2], ys[q / 2]);
    const pc::Rgb& want = readers::kQuarterColours[static_cast<std::size_t>(shown[static_cast<std::size_t>(q)])];
    EXPECT_NEAR(s.r, want.r, tolerance) << "quarter " << q;
    EXPECT_NEAR(s.g, want.g, tolerance) << "quarter " << q;
    EXPECT_NEAR(s.b, want.b, tolerance) << "quarter " << q;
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
    return run_tool(MODE13_PICTURE_EXE, {input.string(), (folder / "out.cel").string(), "--force"});
  }

  TempFolder folder;
};

struct Sample {
  const char* name;
  Bytes bytes;
  int tolerance;
  bool indexed = false;
};

std::vector<Sample> every_format(const RgbImage& image) {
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
      {"photo.tif", readers::sample_tiff(image), 0},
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
  // A GIF's transparent index (white's, the fourth colour met) is see-through.
  const DecodedPhoto gif = readers::read_photo(write("see-through.gif", readers::sample_gif(readers::quarters(64, 48), 3)));
  ASSERT_FALSE(gif.indexed());
  EXPECT_EQ(seen_at(gif, 10, 10).a, 255);
  EXPECT_EQ(seen_at(gif, 50, 40).a, 0);
}

// The largest picture taken, stored as largely as a format holds it: an
// uncompressed TIFF of 8192 x 8192 at four channels of 16 bits, 512 MiB of
// pixels, is read (its top quarter opaque red, the rest see-through over the
// black background); a byte more than it can need is refused.
TEST_F(PhotoReaders, TheLargestPictureAtSixteenBitsIsTakenAndNoFileLarger) {
  constexpr std::uint32_t kSide = 8192, kRowsAStrip = 64, kStrips = kSide / kRowsAStrip;
  constexpr std::uint32_t kStripBytes = kSide * 8 * kRowsAStrip;
  Bytes head = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put = [&head](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) head.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::uint32_t entries = 11, after_directory = 8 + 2 + entries * 12 + 4;
  const std::uint32_t bits_at = after_directory, offsets_at = bits_at + 8, counts_at = offsets_at + 4 * kStrips;
  const std::uint32_t pixels_at = counts_at + 4 * kStrips;
  put(entries, 2);
  const struct {
    std::uint32_t tag, type, count, value;
  } directory[] = {{256, 4, 1, kSide},     {257, 4, 1, kSide},         {258, 3, 4, bits_at},
                   {259, 3, 1, 1},         {262, 3, 1, 2},             {273, 4, kStrips, offsets_at},
                   {277, 3, 1, 4},         {278, 4, 1, kRowsAStrip},   {279, 4, kStrips, counts_at},
                   {284, 3, 1, 1},         {338, 3, 1, 2}};  // unassociated alpha
  for (const auto& e : directory) {
    put(e.tag, 2);
    put(e.type, 2);
    put(e.count, 4);
    put(e.value, 4);
  }
  put(0, 4);
  for (int i = 0; i < 4; ++i) put(16, 2);
  for (std::uint32_t i = 0; i < kStrips; ++i) put(pixels_at + i * kStripBytes, 4);
  for (std::uint32_t i = 0; i < kStrips; ++i) put(kStripBytes, 4);
  const fs::path path = folder / "largest.tif";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const Bytes red = {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF};
    Bytes row;
    for (std::uint32_t x = 0; x < kSide; ++x) row.insert(row.end(), red.begin(), red.end());
    for (std::uint32_t y = 0; y < kSide / 4; ++y) {
      out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
  }
  // The rest, zeros, costs no disk.
  const std::size_t whole = pixels_at + std::size_t{kStripBytes} * kStrips;
  ASSERT_LE(whole, readers::kMostFileBytes);
  fs::resize_file(path, whole);
  const fs::path cel = folder / "largest.cel";
  const ToolRun run = run_tool(MODE13_PICTURE_EXE, {path.string(), cel.string()});
  ASSERT_EQ(run.status, 0) << run.error_output;
  const CelContents contents = read_cel(pictures::load_file(cel));
  ASSERT_EQ(contents.problem, "");
  const auto shown = [&](int x, int y) {
    return contents.palette[contents.pixels[static_cast<std::size_t>(y * contents.width + x)]];
  };
  EXPECT_EQ(shown(contents.width / 2, 2), (pc::Rgb{63, 0, 0}));
  EXPECT_EQ(shown(contents.width / 2, contents.height - 3), (pc::Rgb{0, 0, 0}));

  fs::resize_file(path, readers::kMostFileBytes + 1);
  const ToolRun larger = run_tool(MODE13_PICTURE_EXE, {path.string(), cel.string(), "--force"});
  EXPECT_EQ(larger.status, 1);
  EXPECT_NE(larger.error_output.find("the file holds more than 513 MiB"), std::string::npos) << larger.error_output;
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
  const RgbImage image = readers::quarters(64, 48);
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
  const RgbImage image = readers::quarters(64, 48);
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
    const ToolRun imagemagick =
        run_tool("/usr/bin/convert", {path.string(), "-colorspace", "sRGB", "-depth", "8", "rgb:" + shown.string()});
    ASSERT_EQ(imagemagick.status, 0) << imagemagick.error_output;
    const Bytes theirs = pictures::load_file(shown);
    ASSERT_EQ(theirs.size(), 64u * 48 * 3);
    int worst = 0;
    for (std::size_t i = 0; i < 64 * 48; ++i) {
      for (std::size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(photo.rgba[i * 4 + k] - theirs[i * 3 + k]));
    }
    EXPECT_LE(worst, 2);
  }
}

// A picture of 256 colours scattered so that every row costs about as many
// bytes: a file cut at some fraction loses about that fraction of rows.
RgbImage scattered(int width, int height) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>((x * 37 + y * 101 + (x * y) % 17) * 7);
      image.rgb.insert(image.rgb.end(), {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2 + 60)});
    }
  }
  return image;
}

// A BMP stored top row first, as its negative height says.
Bytes top_down_bmp(const RgbImage& image) {
  RgbImage flipped = image;
  const std::size_t row = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(image.height - 1 - y)),
                row, flipped.rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  }
  Bytes top_down = readers::sample_bmp(flipped);
  const std::uint32_t minus_height = ~static_cast<std::uint32_t>(image.height) + 1;
  for (int i = 0; i < 4; ++i) top_down[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(minus_height >> (8 * i));
  return top_down;
}

// A file cut short converts as far as it goes, with one line saying so, and
// what it lost is black.
TEST_F(PhotoReaders, FileCutShortGivesOneWarningAndBlackRows) {
  const RgbImage image = scattered(96, 64);
  readers::JpegOptions progressive;
  progressive.progressive = true;
  enum Lost { bottom, top, detail };  // a progressive JPEG loses detail everywhere instead
  const struct {
    const char* name;
    Bytes whole;
    Lost lost;
  } cases[] = {
      {"cut.png", readers::sample_png(image), bottom},
      {"cut.jpg", readers::sample_jpeg(image), bottom},
      {"cut-progressive.jpg", readers::sample_jpeg(image, progressive), detail},
      {"cut.gif", readers::sample_gif(image), bottom},
      {"cut.webp", readers::sample_webp(image), bottom},
      {"cut.tga", readers::sample_tga(image), bottom},
      {"cut.bmp", readers::sample_bmp(image), top},  // stored bottom row first
      {"cut-top-down.bmp", top_down_bmp(image), bottom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = write(c.name, Bytes(c.whole.begin(), c.whole.begin() + static_cast<std::ptrdiff_t>(c.whole.size() * 6 / 10)));
    const ToolRun run = convert(path);
    EXPECT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.error_output.rfind("mode13-picture: " + path.string() + ": the file ends early", 0), 0u) << run.error_output;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    const DecodedPhoto photo = readers::read_photo(path);
    ASSERT_EQ(photo.width, 96);
    const Seen first = seen_at(photo, 5, 0), last = seen_at(photo, 90, 63);
    const Seen& kept = c.lost == top ? last : first;
    EXPECT_GT(kept.r + kept.g + kept.b, 100);
    if (c.lost != detail) {
      const Seen& lost = c.lost == top ? first : last;
      EXPECT_EQ(lost.r + lost.g + lost.b, 0);
      EXPECT_EQ(lost.a, 255);
    }
  }
}

// Cut just before its end mark: the whole picture, and a warning that says so.
TEST_F(PhotoReaders, FileCutAtItsEndMarkIsWholeWithAWarning) {
  const Bytes jpeg = readers::sample_jpeg(scattered(96, 64));
  const fs::path no_end = write("no-end.jpg", Bytes(jpeg.begin(), jpeg.end() - 2));
  const ToolRun whole = convert(no_end);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.error_output, "mode13-picture: " + no_end.string() + ": the file ends early, after the whole picture\n");
  const Seen last = seen_at(readers::read_photo(no_end), 90, 63);
  EXPECT_GT(last.r + last.g + last.b, 100);
}

// Cut before any pixel: refused, in one line.
TEST_F(PhotoReaders, FileCutBeforeAnyPixelIsRefusedInOneLine) {
  const RgbImage image = scattered(96, 64);
  const Bytes png = readers::sample_png(image), heic = readers::sample_heif(image, "heic");
  const Bytes bmp = readers::sample_bmp(image);
  for (const auto& [name, bytes] : {std::pair{"header-only.png", Bytes(png.begin(), png.begin() + 40)},
                                    std::pair{"header-only.bmp", Bytes(bmp.begin(), bmp.begin() + 60)},
                                    std::pair{"cut.heic", Bytes(heic.begin(), heic.begin() + static_cast<std::ptrdiff_t>(heic.size() / 2))}}) {
    SCOPED_TRACE(name);
    const ToolRun run = convert(write(name, bytes));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    // A library's reason, in our parentheses, loses its own line end.
    EXPECT_EQ(run.error_output.find(" )"), std::string::npos) << run.error_output;
    EXPECT_EQ(run.error_output.find(" \n"), std::string::npos) << run.error_output;
  }
}

void put_be32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
void put_be16(Bytes& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}
void put_le16(Bytes& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
std::size_t find(const Bytes& bytes, const std::string& text) {
  const Bytes mark(text.begin(), text.end());
  const auto at = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
  EXPECT_NE(at, bytes.end()) << text;
  return static_cast<std::size_t>(at - bytes.begin());
}

// What a library would say is caught: a chunk with a wrong checksum that
// the picture does not need is passed over in silence; stray bytes in a
// JPEG are one line of our own.
TEST_F(PhotoReaders, LibrariesWarningsAreNotPrinted) {
  const RgbImage image = readers::quarters(32, 24);
  Bytes png = readers::sample_png(image);
  const Bytes text = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 1, 2, 3, 4};  // its CRC is wrong
  png.insert(png.begin() + 33, text.begin(), text.end());
  const ToolRun quiet = convert(write("bad-text.png", png));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.error_output, "");

  Bytes jpeg = readers::sample_jpeg(image);
  const Bytes stray = {1, 2, 3};
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(find(jpeg, "\xff\xda")), stray.begin(), stray.end());
  const fs::path path = write("stray.jpg", jpeg);
  const ToolRun run = convert(path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error_output.rfind("mode13-picture: " + path.string() + ": the picture's data is damaged (", 0), 0u)
      << run.error_output;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
}

// A TIFF of 60000 x 60000 grey pixels in one strip the file does not hold.
Bytes tiff_bomb() {
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
  const auto entry = [&tiff](unsigned tag, unsigned type, std::uint32_t value) {
    tiff.insert(tiff.end(), {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                             static_cast<std::uint8_t>(type), 0, 1, 0, 0, 0, static_cast<std::uint8_t>(value),
                             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
                             static_cast<std::uint8_t>(value >> 24)});
  };
  entry(256, 4, 60000);  // width
  entry(257, 4, 60000);  // height
  entry(258, 3, 8);      // bits a sample
  entry(259, 3, 1);      // no compression
  entry(262, 3, 1);      // black is zero
  entry(273, 4, 200);    // the strip's offset
  entry(278, 4, 60000);  // rows a strip
  entry(279, 4, 3600000000u);
  tiff.resize(256);
  return tiff;
}

// The other formats' bombs: each a small picture whose header is made to
// claim a size far past the bound.
std::vector<std::pair<std::string, Bytes>> bombs() {
  const RgbImage tiny = readers::quarters(8, 8);
  Bytes png = readers::sample_png(tiny);
  put_be32(png, 16, 60000);
  put_be32(png, 20, 60000);
  put_be32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  Bytes jpeg = readers::sample_jpeg(tiny);
  const std::size_t frame = find(jpeg, "\xff\xc0");
  put_be16(jpeg, frame + 5, 65000);
  put_be16(jpeg, frame + 7, 65000);
  Bytes gif = readers::sample_gif(tiny);
  put_le16(gif, 6, 65535);
  put_le16(gif, 8, 65535);
  const std::size_t descriptor = 13 + 3 * (std::size_t{2} << (gif[10] & 7));
  put_le16(gif, descriptor + 5, 65535);
  put_le16(gif, descriptor + 7, 65535);
  Bytes webp = readers::sample_webp(tiny);
  put_le16(webp, 26, 0x3FFF);
  put_le16(webp, 28, 0x3FFF);
  Bytes heic = readers::sample_heif(tiny, "heic");
  Bytes avif = readers::sample_heif(tiny, "avif");
  for (Bytes* heif : {&heic, &avif}) {
    const std::size_t box = find(*heif, "ispe");
    put_be32(*heif, box + 8, 60000);
    put_be32(*heif, box + 12, 60000);
  }
  Bytes bmp = readers::sample_bmp(tiny);
  bmp[18] = bmp[19] = bmp[22] = bmp[23] = 0;
  put_le16(bmp, 20, 0x4000);  // 1 G x 1 G
  put_le16(bmp, 24, 0x4000);
  bmp.resize(61);
  Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x69, 0x78, 0x69, 24, 0x20};  // 27000 x 27000, run-length coded
  while (tga.size() < 4096) tga.insert(tga.end(), {0xFF, 0x10, 0x20, 0x30});
  return {{"bomb.png", png}, {"bomb.jpg", jpeg}, {"bomb.gif", gif},    {"bomb.webp", webp},      {"bomb.heic", heic},
          {"bomb.avif", avif}, {"bomb.bmp", bmp}, {"crash.tga", tga}, {"bomb.tif", tiff_bomb()}};
}

// Small files whose headers claim far more than 8192 x 8192 pixels, one a
// format: each is refused in one line before anything is decoded (each
// took gigabytes and seconds, or crashed, when the size was checked after
// decoding). The TGA is the 4 KB file that crashed SDL2_image; the TIFF's
// size is read from its first directory, as its reader's child could not
// get the memory and said only that.
TEST_F(PhotoReaders, BombsAreRefusedInOneLine) {
  std::vector<fs::path> inputs;
  for (const auto& [name, bytes] : bombs()) inputs.push_back(write(name, bytes));
  inputs.emplace_back("/dev/zero");  // read whole, it would never end
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input);
    const ToolRun run = convert(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error_output.rfind("mode13-picture: " + input.string() + ": ", 0), 0u) << run.error_output;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    if (input.extension() == ".tif") {
      EXPECT_NE(run.error_output.find(": the picture is 60000 x 60000, more pixels than"), std::string::npos)
          << run.error_output;
    }
  }
}

// A TIFF's size is read as libtiff reads it, or a header could pass the
// check with one size and have the child allocate for another: the first
// of two ImageWidth tags counts, and a signed or a short one is a size too.
// Each claims 60000 x 60000 (30000 x 30000 as a signed short) over a strip
// the file does not hold, and is refused by its header, before the child.
TEST_F(PhotoReaders, TiffSizeIsReadAsLibtiffReadsIt) {
  struct Entry {
    unsigned tag, type;
    std::uint32_t value;
  };
  const auto tiff = [](bool little, std::vector<Entry> sides) {
    Bytes b = little ? Bytes{'I', 'I', 42, 0, 8, 0, 0, 0} : Bytes{'M', 'M', 0, 42, 0, 0, 0, 8};
    const auto put = [&](std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (little ? i : bytes - 1 - i);
        b.push_back(static_cast<std::uint8_t>(value >> shift));
      }
    };
    for (const Entry& e : {Entry{258, 3, 8}, Entry{259, 3, 1}, Entry{262, 3, 1}, Entry{273, 4, 200},
                           Entry{278, 4, 60000}, Entry{279, 4, 3600000000u}}) {
      sides.push_back(e);
    }
    put(static_cast<std::uint32_t>(sides.size()), 2);
    for (const Entry& e : sides) {
      put(e.tag, 2);
      put(e.type, 2);
      put(1, 4);
      // A value shorter than four bytes sits at the start of the field.
      const int bytes = e.type == 3 || e.type == 8 ? 2 : 4;
      put(e.value, bytes);
      put(0, 4 - bytes);
    }
    b.resize(256);
    return b;
  };
  const struct {
    const char* name;
    Bytes bytes;
    const char* said;
  } cases[] = {
      {"first-of-two.tif", tiff(true, {{256, 4, 60000}, {256, 4, 10}, {257, 4, 60000}, {257, 4, 10}}), "60000 x 60000"},
      {"signed-long.tif", tiff(true, {{256, 9, 60000}, {257, 9, 60000}}), "60000 x 60000"},
      {"signed-short.tif", tiff(true, {{256, 8, 30000}, {257, 8, 30000}}), "30000 x 30000"},
      {"big-endian-short.tif", tiff(false, {{256, 3, 60000}, {257, 3, 60000}}), "60000 x 60000"},
      {"mixed.tif", tiff(false, {{256, 9, 60000}, {257, 3, 60000}, {256, 3, 1}}), "60000 x 60000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = convert(write(c.name, c.bytes));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error_output.find(std::string(": the picture is ") + c.said + ", more pixels than"),
              std::string::npos)
        << run.error_output;
  }
}

// A 56-byte damaged GIF that had SDL2_image free an address it never
// allocated; and a format we do not read, refused with the list of those
// we do.
TEST_F(PhotoReaders, CrashFileAndUnknownFormatGiveOneLine) {
  const std::string crash_gif = "R0lGODdhiVBbTkcACADI8iz83h+R+QBEAAACCABFRd4fkfkFAAAABAACCABFRd4fkfkARK5CYII=";
  std::string decoded;
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  unsigned bits = 0, count = 0;
  for (char c : crash_gif) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<unsigned>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      decoded.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  ASSERT_EQ(decoded.size(), 56u);
  const fs::path gif = write("crash.gif", Bytes(decoded.begin(), decoded.end()));
  const ToolRun run = convert(gif);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;

  const ToolRun unknown = convert(write("notes.xcf", Bytes{'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f'}));
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.error_output.find("we read PNG, JPEG, GIF, WebP, HEIC, AVIF, BMP, TGA, TIFF, CEL and PCX\n"),
            std::string::npos)
      << unknown.error_output;
}

// The child process: each way it can go wrong is one reason, and its
// limits hold (the memory one shows in a program that would otherwise
// grow until the wall clock stopped it).
TEST(ReaderSandbox, EachWayAChildEndsIsOneReason) {
  const struct {
    std::vector<std::string> command;
    readers::ChildLimits limits;
    const char* says;
  } cases[] = {
      {{"/bin/sh", "-c", "kill -SEGV $$"}, {0, 5, 5}, "the reader crashed on it (signal 11, "},
      {{"/bin/sh", "-c", "while :; do :; done"}, {0, 1, 30}, "s of processor time and was stopped"},
      {{"/bin/sh", "-c", "exec sleep 30"}, {0, 30, 1}, "the reader took longer than 1 s and was stopped"},
      {{"/bin/sh", "-c", "exec 1>&-; exec sleep 30"}, {0, 30, 1}, "the reader took longer than 1 s and was stopped"},
      {{"/bin/sh", "-c", "exit 3"}, {0, 5, 5}, "the reader failed on it (status 3)"},
      {{"/usr/bin/awk", "BEGIN { s = \"x\"; while (1) s = s s }"}, {64 << 20, 30, 30}, "the reader failed on it"},
      {{"/bin/sh", "-c", "head -c 100000 /dev/zero"}, {0, 5, 5}, "gave back more than any picture holds"},
      {{"/nonexistent/reader"}, {0, 5, 5}, "cannot run the reader"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.back());
    const std::vector<std::string> arguments(c.command.begin() + 1, c.command.end());
    try {
      readers::run_limited(c.command[0], arguments, Bytes(10, 'x'), 1000, c.limits, "the reader");
      ADD_FAILURE() << "no reason given";
    } catch (const readers::PhotoError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
  // And one that works: its output, its input as given.
  EXPECT_EQ(readers::run_limited("/bin/cat", {}, Bytes{'o', 'k'}, 1000, {1 << 30, 5, 5}, "cat"), (Bytes{'o', 'k'}));
}

// The child holds its input, its output and its errors, and nothing else
// the converter was given open by whoever started it (a terminal, a pipe, a
// file): the confined reader may read any descriptor it has.
TEST(ReaderSandbox, TheChildHoldsNoDescriptorItWasNotGiven) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // as a caller's shell leaves one open
  ASSERT_GE(inherited, 3);
  const std::string fd = std::to_string(inherited);
  const Bytes held = readers::run_limited(
      "/bin/sh", {"-c", "for fd in 0 1 2 " + fd + "; do [ -e /proc/$$/fd/$fd ] && echo $fd; done; true"}, Bytes{'x'},
      1000, {0, 5, 5}, "sh");
  ::close(inherited);
  EXPECT_EQ(std::string(held.begin(), held.end()), "0\n1\n2\n");
}

// A crash is told apart from a refusal, with what the child said before
// it: a fuzzer counts it as a finding. A sanitizer build's report is one
// too, even under the confinement.
TEST(ReaderSandbox, ACrashIsToldApartWithWhatTheChildSaid) {
  const readers::ChildLimits limits = readers::reader_limits();
  try {
    readers::run_limited("/bin/sh", {"-c", "echo last words >&2; kill -SEGV $$"}, Bytes(10, 'x'), 1000, limits,
                         "the reader");
    ADD_FAILURE() << "no crash";
  } catch (const readers::ChildCrashed& crash) {
    EXPECT_EQ(crash.report, "last words\n");
  }
  // A refusal is no crash.
  EXPECT_THROW(readers::run_limited("/bin/sh", {"-c", "echo why >&2; exit 3"}, Bytes(10, 'x'), 1000, limits, "r"),
               readers::PhotoError);
  try {
    readers::run_limited("/bin/sh", {"-c", "exit 3"}, Bytes(10, 'x'), 1000, limits, "r");
  } catch (const readers::ChildCrashed&) {
    ADD_FAILURE() << "a status taken for a crash";
  } catch (const readers::PhotoError&) {
  }
#ifdef MODE13_SANITIZED
  try {
    readers::run_limited(CONFINED_PROBE_EXE, {"overflow"}, Bytes(10, 'x'), 1000, limits, "the reader");
    ADD_FAILURE() << "no report";
  } catch (const readers::ChildCrashed& crash) {
    EXPECT_NE(crash.report.find("heap-buffer-overflow"), std::string::npos) << crash.report;
    EXPECT_NE(std::string(crash.what()).find("a sanitizer's report"), std::string::npos) << crash.what();
  }
#endif
}

// A reader taken over by its file can reach nothing beyond it: confined,
// a try at a file, a socket, a process or a signal ends it at once, named
// in one line; what decoding needs (its input, its output, threads that
// allocate and free) still works.
TEST(ReaderSandbox, AConfinedReaderThatReachesOutIsStoppedAndNamed) {
  TempFolder folder;
  const std::string made = (folder / "made").string();
  const readers::ChildLimits limits = readers::reader_limits();
  const auto run = [&](std::vector<std::string> arguments) {
    return readers::run_limited(CONFINED_PROBE_EXE, arguments, Bytes{'o', 'k'}, 1000, limits, "the TIFF reader");
  };
  EXPECT_EQ(run({"echo"}), (Bytes{'o', 'k'}));
  EXPECT_EQ(run({"threads"}), (Bytes{'o', 'k'}));
  std::vector<std::vector<std::string>> reaching = {{"create", made}, {"socket"}, {"fork"}, {"exec"}, {"signal"}};
#ifndef MODE13_SANITIZED
  // A sanitizer build lets its runtime read files (its own maps).
  reaching.push_back({"open", "/etc/passwd"});
#endif
  for (const std::vector<std::string>& arguments : reaching) {
    SCOPED_TRACE(arguments[0]);
    try {
      run(arguments);
      ADD_FAILURE() << "not stopped";
    } catch (const readers::PhotoError& error) {
      EXPECT_EQ(std::string(error.what()),
                "the TIFF reader tried to reach beyond its file (a file, a socket or a process) and was stopped");
    }
  }
  EXPECT_FALSE(fs::exists(made));
}

}  // namespace
