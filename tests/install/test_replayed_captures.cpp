// `mode13 FILE` with a file of ours: the program its recipe names runs on
// its picture, with its keys, from where the file starts, and a recording
// of that run holds the same frames; a file whose recipe is damaged or
// missing is named and refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/av_read.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Settings = std::map<std::string, std::string>;

// Settings a test does not use are given as empty rather than left out. Keys default to empty as
// well, so a replay started without them can get its key presses only from the capture's recipe.
Settings headless(const std::string& record, const std::string& frames, const std::string& keys = "") {
  return {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record}, {"VGA_FRAMES", frames}, {"VGA_KEYS", keys},
          {"VGA_CAPTURES", ""},  {"VGA_FPS", ""},       {"VGA_CAPTURE_SIZE", ""}, {"VGA_REPLAY", ""}};
}

// The one word is either a program's name or a capture's path within `folder`, so making a
// recording and replaying it go through the same call.
ProgramRun mode13(const fs::path& folder, const Settings& settings, const std::string& word) {
  return run_program(MODE13_EXE, folder.string(), settings, 120, {}, {word});
}

// Compares the decoded images, colours and delays rather than the files' bytes. The two assertions
// before the loop matter: it indexes `b` by the count of `a`. A failed one leaves only this
// helper, and the calling test goes on to its next case.
void expect_same_gif(const std::string& made, const std::string& again) {
  const auto a = read_gif(made);
  const auto b = read_gif(again);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->images.size(), b->images.size());
  EXPECT_LT(a->images.size(), 100u);  // the keys ended it before its 200 frames, every other one kept
  for (std::size_t i = 0; i < a->images.size(); ++i) {
    EXPECT_EQ(a->images[i].screen, b->images[i].screen) << i;
    EXPECT_EQ(a->images[i].colours, b->images[i].colours) << i;
    EXPECT_EQ(a->images[i].delay, b->images[i].delay) << i;
  }
}

// The same check for video, on decoded frames alone; unlike the GIF check it compares no timing.
void expect_same_video(const std::string& made, const std::string& again) {
  std::string error;
  const auto a = decode_video(made, error);
  const auto b = decode_video(again, error);
  ASSERT_TRUE(a && b) << error;
  ASSERT_EQ(a->frames.size(), b->frames.size());
  EXPECT_LT(a->frames.size(), 200u);  // the keys ended it before its 200 frames
  for (std::size_t i = 0; i < a->frames.size(); ++i) EXPECT_EQ(a->frames[i], b->frames[i]) << i;
}

// The keys end each run early, at a look the recipe must bring to the same
// frame again: the replay's VGA_FRAMES would go on past it.
TEST(ReplayedCaptures, ACaptureRunAgainFromItsFileMakesTheSameFramesWithTheSameKeys) {
  const struct {
    const char* program;
    const char* file;
    const char* keys;
  } cases[] = {
      {"rotate", "made.gif", "50:press:esc,61:release:esc"},
      {"torvex", "made.apng", "40:type:q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder dir;
    const ProgramRun made = mode13(dir.path(), headless(c.file, "200", c.keys), c.program);
    ASSERT_EQ(made.exit_status, 0) << made.error_output;
    // Keeps the capture's extension, so made.gif is replayed into again.gif and both are read by
    // the same decoder.
    const std::string again = std::string("again") + fs::path(c.file).extension().string();
    // No keys are passed here. Had the recipe lost them, the replay would run on towards 200
    // frames and the frame counts would differ.
    const ProgramRun replayed = mode13(dir.path(), headless(again, "200"), c.file);
    ASSERT_EQ(replayed.exit_status, 0) << replayed.error_output;
    if (fs::path(c.file).extension() == ".gif") {
      expect_same_gif((dir / c.file).string(), (dir / again).string());
    } else {
      expect_same_video((dir / c.file).string(), (dir / again).string());
    }
  }
}

// Records 40 frames, then replays from frame 25 with a limit of 10. The limit counts from the
// replay's own start and the numbering carries on, so the files run from 25 to 25 + 10 - 1 = 34.
TEST(ReplayedCaptures, ARecordedFrameRunsFromItsOwnMoment) {
  TempFolder dir;
  const ProgramRun made = mode13(dir.path(), headless("made/", "40"), "rotate");
  ASSERT_EQ(made.exit_status, 0) << made.error_output;
  const ProgramRun replayed = mode13(dir.path(), headless("again/", "10"), "made/frame-000025.png");
  ASSERT_EQ(replayed.exit_status, 0) << replayed.error_output;
  int compared = 0;
  // Each replayed frame is paired with the original of the same file name, so a replay that
  // started at the wrong moment shows up as differing pixels or an unreadable partner.
  for (const auto& entry : fs::directory_iterator(dir / "again")) {
    const auto a = read_indexed_png(entry.path().string());
    const auto b = read_indexed_png((dir / "made" / entry.path().filename()).string());
    ASSERT_TRUE(a && b) << entry.path();
    EXPECT_EQ(a->pixels, b->pixels) << entry.path();
    EXPECT_EQ(a->palette, b->palette) << entry.path();
    ++compared;
  }
  // Without this count an empty folder would pass, the loop having compared nothing.
  EXPECT_EQ(compared, 10);
  EXPECT_TRUE(fs::exists(dir / "again/frame-000025.png"));
  EXPECT_TRUE(fs::exists(dir / "again/frame-000034.png"));
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// launcher is run on it.
void write_all(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ReplayedCaptures, AFileWhoseRecipeIsDamagedOrMissingIsNamedAndRefusedInOneLine) {
  TempFolder dir;
  ASSERT_EQ(mode13(dir.path(), headless("made.gif", "4"), "rotate").exit_status, 0);
  ASSERT_EQ(mode13(dir.path(), headless("frames/", "2"), "rotate").exit_status, 0);
  const std::string gif = read_all(dir / "made.gif");
  const std::string png = read_all(dir / "frames/frame-000002.png");
  // Overwrites the last byte of the first match, on a copy, leaving the length unchanged: "program
  // rotat" with 'X' turns "program rotate" into "program rotaXe". The text must occur in the
  // bytes, as the position found is used directly.
  const auto damaged = [](std::string bytes, const std::string& in, char to) {
    bytes[bytes.find(in) + in.size() - 1] = to;
    return bytes;
  };
  // "start 3" in chunk.png is still a well-formed line, so only the chunk's CRC gives the change
  // away. In plain.apng the altered byte is in the keyword itself, so the file counts as having no
  // recipe instead of a damaged one.
  const struct {
    const char* file;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"program.gif", damaged(gif, "program rotat", 'X'), "its recipe is damaged: recipe line 2"},
      {"start.gif", damaged(gif, "start ", '-'), "its recipe is damaged: recipe line 3"},
      {"chunk.png", damaged(png, "start 2", '3'), "its recipe is damaged: the text chunk's CRC is wrong"},
      {"plain.webm", "no video at all", "carries no recipe"},
      {"plain.apng", damaged(png, "mode13-recipe", 'X'), "carries no recipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write_all(dir / c.file, c.bytes);
    const ProgramRun refused = mode13(dir.path(), headless("", "4"), c.file);
    EXPECT_EQ(refused.exit_status, 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what follows the prefix on the line is left open.
    EXPECT_EQ(refused.error_output.rfind(std::string("mode13: ") + c.file + ": " + c.said, 0), 0u)
        << refused.error_output;
    EXPECT_EQ(std::count(refused.error_output.begin(), refused.error_output.end(), '\n'), 1)
        << refused.error_output;
  }
}

}  // namespace
