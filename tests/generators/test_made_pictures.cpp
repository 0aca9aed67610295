// The demo pictures as the tool writes them, checked against what the two
// spinners need of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "formats/file_bytes.h"
#include "formats/picture_readers.h"

namespace {

namespace fs = std::filesystem;

// Runs the picture tool into a scratch folder, reads its files back and measures their pixels and
// palettes. Tests that need the files go through make_into, which expects status 0 and returns the
// folder; tests of failures and help call run_tool and judge status and text themselves. Both
// picture tests share the two measuring helpers, one for palette variety and one for lopsidedness.
ToolRun run_tool(const std::vector<std::string>& arguments) {
  // The :: is needed: plain lookup would stop at the one-argument function of this namespace.
  return ::run_tool(MAKE_PICTURES_EXE, arguments);
}

class MadePictures : public testing::Test {
 protected:
  // A function that returns a value cannot use ASSERT, so after a failed run the test still goes
  // on to load from the folder.
  fs::path make_into(const fs::path& folder) {
    const ToolRun run = run_tool({folder.string()});
    EXPECT_EQ(run.status, 0) << run.error_output;
    return folder;
  }

  TempFolder scratch;
};

// Pixels that differ between a picture and each of its turns and mirror
// images; the turns by a quarter and the diagonal mirrors only exist for a
// square picture.
std::vector<int> differences_from_turns_and_mirrors(const Bytes& pixels, int width, int height) {
  using Source = std::function<std::pair<int, int>(int, int)>;
  // The last column and row, not the size: at width 64, w - x sends column 0 to 63 and 63 to 0.
  const int w = width - 1, h = height - 1;
  std::vector<Source> moves = {
      [=](int x, int y) { return std::pair{w - x, h - y}; },  // half turn
      [=](int x, int y) { return std::pair{w - x, y}; },      // left-right mirror
      [=](int x, int y) { return std::pair{x, h - y}; },      // up-down mirror
  };
  // These moves swap x and y; at 320 x 200, column 319 would become a row past the end.
  if (width == height) {
    moves.push_back([=](int x, int y) { return std::pair{y, w - x}; });      // quarter turn
    moves.push_back([=](int x, int y) { return std::pair{h - y, x}; });      // three quarters
    moves.push_back([=](int x, int y) { return std::pair{y, x}; });          // main diagonal
    moves.push_back([=](int x, int y) { return std::pair{h - y, w - x}; });  // other diagonal
  }
  std::vector<int> differences;
  for (const Source& from : moves) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto [sx, sy] = from(x, y);
        // Under a mirror or half turn a differing pair is met from both ends and counts twice; a
        // pixel that maps to itself adds nothing.
        count += pixels[static_cast<std::size_t>(y * width + x)] != pixels[static_cast<std::size_t>(sy * width + sx)];
      }
    }
    differences.push_back(count);
  }
  return differences;
}

// The set drops repeated colours. The palette must hold at least as many entries as asked for.
std::size_t distinct(const std::vector<pc::Rgb>& palette, std::size_t entries) {
  return std::set<pc::Rgb>(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(entries)).size();
}

TEST_F(MadePictures, SpinnerPictureFitsTheSpinnerAndShowsItsOrientation) {
  const CelContents cel = read_cel(pictures::load_file(make_into(scratch / "out") / "Q'Varen.Cel"));
  ASSERT_EQ(cel.problem, "");
  EXPECT_EQ(cel.type_word, 0x9119);
  EXPECT_LE(cel.width, 129);
  EXPECT_LE(cel.height, 129);
  EXPECT_GE(cel.width, 64);
  EXPECT_GE(cel.height, 64);
  for (const pc::Rgb& entry : cel.palette) {
    EXPECT_LE(std::max({entry.r, entry.g, entry.b}), 63);
  }
  // Entry 255 is the spinner's, so it neither counts nor appears.
  EXPECT_GE(distinct(cel.palette, 255), 200u);
  const std::set<std::uint8_t> used(cel.pixels.begin(), cel.pixels.end());
  EXPECT_EQ(used.count(255), 0u);
  EXPECT_GE(used.size(), 150u);
  for (int differing : differences_from_turns_and_mirrors(cel.pixels, cel.width, cel.height)) {
    // A twentieth of the pixels must change under every move: at 129 x 129 that is 16641 / 20 =
    // 832.
    EXPECT_GE(differing, cel.width * cel.height / 20);
  }
}

TEST_F(MadePictures, TexturePictureIsAFullScreenWithALopsidedTopLeftTile) {
  const PcxContents pcx = read_pcx(pictures::load_file(make_into(scratch / "out") / "texture.PCX"));
  ASSERT_EQ(pcx.problem, "");
  EXPECT_EQ(pcx.version, 5);
  EXPECT_EQ(pcx.encoding, 1);
  EXPECT_EQ(pcx.bits_per_pixel, 8);
  EXPECT_EQ(pcx.planes, 1);
  // Fatal, because the tile below is cut out with a fixed line length of 320 and 64 rows.
  ASSERT_EQ(pcx.width, 320);
  ASSERT_EQ(pcx.height, 200);
  EXPECT_EQ(pcx.bytes_per_line, 320);
  EXPECT_GE(distinct(pcx.palette, 256), 200u);

  Bytes tile;
  for (int y = 0; y < 64; ++y) {
    // Row y starts at y * 320 and gives its first 64 bytes, so the tile is 4096 bytes without
    // gaps, as the helper's indexing expects.
    const auto row = pcx.pixels.begin() + y * 320;
    tile.insert(tile.end(), row, row + 64);
  }
  EXPECT_GE(std::set<std::uint8_t>(tile.begin(), tile.end()).size(), 16u);
  const std::vector<int> differences = differences_from_turns_and_mirrors(tile, 64, 64);
  // Three moves for any shape and four more for a square one.
  ASSERT_EQ(differences.size(), 7u);
  for (int differing : differences) EXPECT_GE(differing, 64 * 64 / 20);
}

TEST_F(MadePictures, BuildLeftTheSamePicturesInTheDemoFolder) {
  const fs::path fresh = make_into(scratch / "out");
  for (const char* name : {"Q'Varen.Cel", "texture.PCX"}) {
    const Bytes built = pictures::load_file(fs::path(DEMO_DIR) / name);
    // Without this, two empty results would compare equal and pass.
    EXPECT_FALSE(built.empty()) << name;
    EXPECT_EQ(built, pictures::load_file(fresh / name)) << name;
  }
}

TEST_F(MadePictures, FolderThatCannotBeMadeGivesAMessageAndStatus1) {
  // A regular file as parent stops the folder from being made whoever runs the test; permissions
  // would not stop root.
  const fs::path plain_file = scratch / "plain-file";
  std::ofstream(plain_file) << "not a folder";
  const fs::path blocked = plain_file / "out";
  const ToolRun run = run_tool({blocked.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error_output.find(blocked.string()), std::string::npos) << run.error_output;
}

// An option is never taken for the folder: none is made where the tool runs.
TEST_F(MadePictures, WrongArgumentsGiveUsageAndHelpIsNoFolder) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}, std::vector<std::string>{"--out"}}) {
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.error_output.find("usage"), std::string::npos) << run.error_output;
  }
  // Help that was asked for is a success on standard output, while wrong arguments give status 2
  // and usage on standard error.
  const ToolRun help = run_tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: make_pictures OUTDIR"), std::string::npos) << help.output;
  EXPECT_FALSE(fs::exists("--help"));
  EXPECT_FALSE(fs::exists("--out"));
}

}  // namespace
