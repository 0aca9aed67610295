// The emulated PC in-process, headless: video BIOS, ports, presents and the
// recording, the frame limit, and scripted keys reaching port 60h and the
// DOS console at the right look.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "pc/core/failure.h"
#include "pc/core/machine.h"
#include "pc/pc.h"
#include "pc/files/png_folder_recorder.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

pc::Settings headless(const std::string& keys = "") {
  pc::Settings s;
  s.headless = true;
  if (!keys.empty()) s.keys = pc::parse_key_script(keys);
  return s;
}

pc::Machine make(pc::Settings s, std::vector<std::unique_ptr<pc::Output>> outputs = {}) {
  pc::Devices devices;
  devices.outputs = std::move(outputs);
  return pc::Machine("test", std::move(s), std::move(devices));
}

std::vector<std::unique_ptr<pc::Output>> recorder_into(const TempFolder& dir) {
  std::vector<std::unique_ptr<pc::Output>> outputs;
  outputs.push_back(std::make_unique<pc::PngFolderRecorder>(dir.path().string()));
  return outputs;
}

class Recording : public ::testing::Test {
 protected:
  std::string frame(int n) const { return (dir_ / frame_file_name(n)).string(); }
  TempFolder dir_;
};

TEST(Machine, ModeSetClearsFrameMemoryAndLoadsTheDefaultColours) {
  pc::Machine m = make(headless());
  m.frame_memory()[123] = 7;
  m.port_out(pc::kPortDacWriteIndex, 0);
  for (int i = 0; i < 6; ++i) m.port_out(pc::kPortDacData, 63);  // entries 0 and 1 white
  m.video_bios(0x0013);
  EXPECT_TRUE(m.output_open());
  EXPECT_EQ(m.frame_memory()[123], 0);
  EXPECT_EQ(m.colours().entry(0), (pc::Rgb6{0, 0, 0}));
  EXPECT_EQ(m.colours().entry(1), (pc::Rgb6{0, 0, 42}));  // the default table, not just a cleared one
  m.video_bios(0x0003);
  EXPECT_FALSE(m.output_open());
  m.video_bios(0x0012);  // a mode this adapter lacks goes unnoticed
  EXPECT_FALSE(m.output_open());
}

TEST(Machine, PortsReachTheColourTableAndUnknownPortsReadHigh) {
  pc::Machine m = make(headless());
  m.port_out(pc::kPortDacWriteIndex, 10);
  const std::uint8_t rgb[] = {0x7F, 1, 2};
  for (std::uint8_t b : rgb) m.port_out(pc::kPortDacData, b);
  EXPECT_EQ(m.colours().entry(10), (pc::Rgb6{63, 1, 2}));
  EXPECT_EQ(m.port_in(0x3DA), 0xFF);
  EXPECT_EQ(m.looks(), 0);  // only the keyboard port is a look
}

TEST_F(Recording, EachPresentWritesTheNextIndexedPngWithThatMomentsColours) {
  pc::Machine m = make(headless(), recorder_into(dir_));
  m.video_bios(0x0013);
  std::vector<std::uint8_t> scr(pc::kFrameBytes, 0);
  scr[0] = 1;            // pixel (0, 0)
  scr[320] = 2;          // pixel (0, 1)
  scr[63999] = 200;      // pixel (319, 199)
  m.block_copy(m.frame_memory(), scr.data(), scr.size());
  m.port_out(pc::kPortDacWriteIndex, 200);
  for (std::uint8_t b : {std::uint8_t{63}, std::uint8_t{32}, std::uint8_t{1}}) m.port_out(pc::kPortDacData, b);
  m.block_copy(m.frame_memory(), scr.data(), scr.size());
  EXPECT_EQ(m.presents(), 2);

  auto first = read_indexed_png(frame(1));
  auto second = read_indexed_png(frame(2));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->width, 320);
  EXPECT_EQ(first->height, 200);
  EXPECT_EQ(first->colour_type, 3);
  EXPECT_EQ(first->at(0, 0), 1);
  EXPECT_EQ(first->at(0, 1), 2);
  EXPECT_EQ(first->at(319, 199), 200);
  ASSERT_EQ(first->palette.size(), 256u);
  EXPECT_EQ(first->palette[1], (pc::Rgb{0, 0, 170}));
  EXPECT_EQ(first->palette[15], (pc::Rgb{255, 255, 255}));
  EXPECT_NE(first->palette[200], second->palette[200]);
  EXPECT_EQ(second->palette[200], (pc::Rgb{255, 130, 4}));
  EXPECT_FALSE(fs::exists(frame(3)));
}

TEST_F(Recording, FrameLimitSwitchesOffRightAfterThatPresentWithItRecorded) {
  pc::Settings s = headless();
  s.frames = 3;
  pc::Machine m = make(s, recorder_into(dir_));
  m.video_bios(0x0013);
  std::vector<std::uint8_t> scr(pc::kFrameBytes, 5);
  m.block_copy(m.frame_memory(), scr.data(), scr.size());
  m.block_copy(m.frame_memory(), scr.data(), scr.size());
  try {
    m.block_copy(m.frame_memory(), scr.data(), scr.size());
    FAIL() << "still running after the last frame";
  } catch (const pc::SwitchOff& off) {
    EXPECT_EQ(off.status, 0);
  }
  EXPECT_TRUE(fs::exists(frame(3)));
  EXPECT_FALSE(fs::exists(frame(4)));
}

// A run that ends before its first frame (its picture not found, say)
// leaves no folder it made for the frames; a folder it found, or one that
// got a frame, stays.
TEST_F(Recording, AFolderMadeForFramesIsTakenAwayWhenNoFrameCame) {
  fs::create_directory(dir_ / "found");
  const struct {
    fs::path folder;
    int presents;
    bool stays;
  } cases[] = {
      {dir_ / "made" / "deeper", 0, false},
      {dir_ / "found", 0, true},
      {dir_ / "shown", 1, true},
  };
  for (const auto& c : cases) {
    {
      std::vector<std::unique_ptr<pc::Output>> outputs;
      outputs.push_back(std::make_unique<pc::PngFolderRecorder>(c.folder.string()));
      pc::Machine m = make(headless(), std::move(outputs));
      m.video_bios(0x0013);
      std::vector<std::uint8_t> scr(pc::kFrameBytes, 5);
      for (int i = 0; i < c.presents; ++i) m.block_copy(m.frame_memory(), scr.data(), scr.size());
    }
    EXPECT_EQ(fs::exists(c.folder), c.stays) << c.folder;
  }
  EXPECT_FALSE(fs::exists(dir_ / "made"));
}

// Two runs start into the same new folder at once and both end before a
// frame: whichever of them holds the folder takes away every level made for
// it, whichever run made it, and the one refused takes away nothing.
TEST_F(Recording, TwoRunsThatGetNoFrameLeaveNoFolderWhicheverMadeIt) {
  constexpr int kPairs = 200;
  int left = 0;
  std::atomic<int> refused = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    const fs::path top = dir_ / ("new-" + std::to_string(pair));
    const std::string folder = (top / "deeper").string() + "/";
    std::unique_ptr<pc::PngFolderRecorder> recorders[2];
    std::thread starts[2];
    for (int i = 0; i < 2; ++i) {
      starts[i] = std::thread([&recorders, &refused, i, folder] {
        try {
          recorders[i] = std::make_unique<pc::PngFolderRecorder>(folder);
        } catch (const pc::Failure&) {
          ++refused;
        }
      });
    }
    for (std::thread& start : starts) start.join();
    for (auto& recorder : recorders) recorder.reset();
    left += fs::exists(top) ? 1 : 0;
  }
  EXPECT_EQ(refused, kPairs);
  EXPECT_EQ(left, 0);
}

TEST(Machine, BlockCopyIntoFrameMemoryIsAPresentAndStaysInsideIt) {
  pc::Machine m = make(headless());
  std::vector<std::uint8_t> src(100, 9), dst(100, 0);
  m.block_copy(dst.data(), src.data(), src.size());  // ordinary memory: not a present
  EXPECT_EQ(dst[99], 9);
  EXPECT_EQ(m.presents(), 0);
  // A move that would run past the end of frame memory keeps to it (the
  // sanitizer would catch a write beyond).
  m.block_copy(m.frame_memory() + 63950, src.data(), src.size());
  EXPECT_EQ(m.presents(), 1);
  EXPECT_EQ(m.frame_memory()[63999], 9);
  EXPECT_EQ(m.frame_memory()[63949], 0);
}

TEST(Machine, ScriptedKeysArriveJustBeforeTheirLook) {
  pc::Machine m = make(headless("2:press:esc,4:release:esc,4:press:a"));
  EXPECT_EQ(m.port_in(pc::kPortKeyboardData), 0x00);
  EXPECT_EQ(m.port_in(pc::kPortKeyboardData), 0x01);
  EXPECT_EQ(m.port_in(pc::kPortKeyboardData), 0x01);  // reading consumes nothing
  EXPECT_EQ(m.port_in(pc::kPortKeyboardData), 0x1E);  // the last event of look 4 wins
  EXPECT_EQ(m.looks(), 4);
}

TEST(Machine, ConsoleKeysQueueInOrderAndTwoCodeKeysGiveZeroFirst) {
  pc::Machine m = make(headless("1:type:Qq,4:press:f1"));
  EXPECT_TRUE(m.key_waiting());   // look 1
  EXPECT_TRUE(m.key_waiting());   // look 2: testing consumes nothing
  EXPECT_EQ(m.read_key(), 'Q');
  EXPECT_EQ(m.read_key(), 'q');
  EXPECT_FALSE(m.key_waiting());  // look 3
  EXPECT_TRUE(m.key_waiting());   // look 4
  EXPECT_EQ(m.read_key(), 0);
  EXPECT_EQ(m.read_key(), 0x3B);
  EXPECT_FALSE(m.key_waiting());
}

TEST(Machine, WaitingForAKeyThatCannotComeEndsWithAFailure) {
  pc::Machine m = make(headless());
  try {
    m.read_key();
    FAIL() << "read returned with nothing to read";
  } catch (const pc::SwitchOff& off) {
    EXPECT_EQ(off.status, 1);
  }
}

}  // namespace
