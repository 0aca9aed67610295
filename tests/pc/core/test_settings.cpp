/*
 * Checks how named text values become a pc::Settings, and which values are refused with what
 * message. The tests hand a map to `read`, which serves it to pc::read_settings through a lookup
 * function, so no variable of the real environment has to be set. A refusal comes back as false
 * with its message, which is compared whole, by its start or by the words it must contain. Results
 * that depend on several settings together, such as the pace and the blow-up scales, are checked
 * through the methods that work them out.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "pc/core/failure.h"
#include "pc/core/settings.h"

namespace {

using pc::Settings;

// Whether the settings were taken, and if not the one line saying why.
bool read(const std::map<std::string, std::string>& env, Settings& s, std::string& error) {
  // Only pc::Failure counts as a refusal; another exception would leave `read` and fail the test.
  // When the call throws, the assignment never happens, so `s` keeps what it held.
  try {
    // A name missing from the map gives a null pointer, as getenv does. The pointer otherwise
    // leads into the map's own string, so it holds only while `env` lives unchanged.
    s = pc::read_settings([&](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
    return true;
  } catch (const pc::Failure& refused) {
    error = refused.what();
    return false;
  }
}

TEST(Settings, DefaultsWithNothingSet) {
  Settings s;
  std::string error;
  ASSERT_TRUE(read({}, s, error));
  EXPECT_FALSE(s.headless);
  EXPECT_FALSE(s.frames);
  EXPECT_TRUE(s.capture.record.path.empty());
  EXPECT_TRUE(s.captures_dir.empty());
  EXPECT_EQ(s.capture.format, pc::CaptureFormat::gif);
  // A 320 x 200 frame blown up 5 across and 6 down is 1600 x 1200, which has the 4:3 shape of the
  // screen.
  EXPECT_EQ(s.capture.key_scale(), (pc::Scale{5, 6}));  // the keys' files at 1600 x 1200
  EXPECT_FALSE(s.capture.loop);
  EXPECT_EQ(s.capture.replay_seconds, 10);
  EXPECT_TRUE(s.keys.empty());
  EXPECT_DOUBLE_EQ(s.presents_per_second(), 70.086);  // the mode's refresh, with a window
  // The pace is worked out when asked for, so changing the field after reading is enough to change
  // it. Zero stands for no limit, not for a standstill.
  s.headless = true;
  EXPECT_EQ(s.presents_per_second(), 0.0);  // unlimited headless
}

TEST(Settings, WellFormedValuesAreTaken) {
  Settings s;
  std::string error;
  ASSERT_TRUE(read({{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", "250"}, {"VGA_RECORD", "out/"},
                    {"VGA_KEYS", "3:press:esc"}, {"VGA_FPS", "35.5"}, {"VGA_CAPTURES", "shots"}},
                   s, error))
      << error;
  EXPECT_TRUE(s.headless);
  EXPECT_EQ(s.frames, 250);
  EXPECT_EQ(s.capture.record.path, "out/");
  // The path ends in a slash and so names a folder, which settles no format.
  EXPECT_FALSE(s.capture.record.format);
  EXPECT_EQ(s.captures_dir, "shots");
  ASSERT_EQ(s.keys.size(), 1u);
  // A given rate wins over headless, which is also set here and would otherwise mean no limit.
  EXPECT_DOUBLE_EQ(s.presents_per_second(), 35.5);
}

TEST(Settings, VsyncLeavesThePaceToTheHostDisplayUnlessARateIsGiven) {
  Settings s;
  std::string error;
  ASSERT_TRUE(read({{"VGA_VSYNC", "1"}}, s, error)) << error;
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(s.presents_per_second(), 0.0);
  // `read` assigns a whole new Settings, so reusing `s` carries nothing over from the first call.
  ASSERT_TRUE(read({{"VGA_VSYNC", "1"}, {"VGA_FPS", "35"}}, s, error)) << error;
  EXPECT_DOUBLE_EQ(s.presents_per_second(), 35.0);
}

// Each on / off setting takes the words people use for true and false, in
// any case, and a wrong one is answered with them.
TEST(Settings, SwitchesTakeTheUsualTrueAndFalseWords) {
  const std::pair<const char*, bool> words[] = {{"1", true},    {"yes", true}, {"True", true},   {"ON", true},
                                                {"0", false},   {"no", false}, {"false", false}, {"Off", false}};
  // Both switches go through the same words, so they cannot drift apart in what they accept.
  for (const char* name : {"VGA_HEADLESS", "VGA_VSYNC"}) {
    for (auto [word, on] : words) {
      Settings s;
      std::string error;
      ASSERT_TRUE(read({{name, word}}, s, error)) << error;
      // Any name but VGA_HEADLESS is looked up in `vsync`, so a third switch added to the list
      // needs its own field chosen here.
      EXPECT_EQ(std::string(name) == "VGA_HEADLESS" ? s.headless : s.vsync, on) << name << "=" << word;
    }
    Settings s;
    std::string error;
    // Short forms are not guessed at: "yes" is taken but "y" is refused.
    EXPECT_FALSE(read({{name, "y"}}, s, error));
    EXPECT_EQ(error, std::string(name) + ": 'y' is not 1, yes, true, on or 0, no, false, off");
  }
}

TEST(Settings, AspectIsTheScreensUnlessSquarePixelsAreAskedFor) {
  const std::pair<const char*, pc::Aspect> cases[] = {
      {"", pc::Aspect::screen_4_3}, {"4:3", pc::Aspect::screen_4_3}, {"square", pc::Aspect::square_pixels}};
  for (auto [value, aspect] : cases) {
    Settings s;
    std::string error;
    ASSERT_TRUE(read({{"VGA_ASPECT", value}}, s, error)) << error;
    EXPECT_EQ(s.aspect, aspect) << value;
  }
}

TEST(Settings, SpeedAndLookAreTakenByTheirWords) {
  // The step is the power of two of the speed: 1/4 is 2 to the -2, so -2, and 8 is 2 to the 3, so
  // 3. A decimal naming the same speed, such as 0.25, gives the same step.
  const std::pair<const char*, int> speeds[] = {{"1/8", -3}, {"1/4", -2}, {"0.25", -2}, {"1/2", -1}, {"1", 0},
                                                {"1.0", 0},  {"2", 1},    {"4", 2},     {"8", 3}};
  for (auto [value, step] : speeds) {
    Settings s;
    std::string error;
    ASSERT_TRUE(read({{"VGA_SPEED", value}}, s, error)) << error;
    EXPECT_EQ(s.speed_step, step) << value;
  }
  const std::pair<const char*, pc::Look> looks[] = {
      {"", pc::Look::sharp}, {"sharp", pc::Look::sharp}, {"pixel", pc::Look::pixel}, {"crt", pc::Look::crt}};
  for (auto [value, look] : looks) {
    Settings s;
    std::string error;
    ASSERT_TRUE(read({{"VGA_LOOK", value}}, s, error)) << error;
    EXPECT_EQ(s.look, look) << value;
  }
}

TEST(Settings, ARecordingsFormatIsItsExtensionInAnyCaseAndAFolderHasNone) {
  using F = pc::CaptureFormat;
  // Only the last part of the path can carry an extension. The dot in "run.d/frames" belongs to a
  // folder, the closing slash makes "run.gif/" a folder, and the leading dot of ".hidden" starts a
  // name. A .png counts as apng.
  const std::pair<const char*, std::optional<F>> cases[] = {
      {"run.gif", F::gif},      {"out/Run.GIF", F::gif}, {"x.Gif", F::gif},     {"a.apng", F::apng},
      {"a.PNG", F::apng},       {"clip.mp4", F::mp4},    {"clip.WebM", F::webm}, {"gif/", std::nullopt},
      {"run.gif/", std::nullopt}, {"gif", std::nullopt}, {"run.d/frames", std::nullopt},
      {".hidden", std::nullopt},
  };
  for (const auto& [value, format] : cases) {
    Settings s;
    std::string error;
    ASSERT_TRUE(read({{"VGA_RECORD", value}}, s, error)) << error;
    EXPECT_EQ(s.capture.record.path, value);
    EXPECT_EQ(s.capture.record.format, format) << value;
  }
}

TEST(Settings, ARecordingNamedWithAnExtensionOfNoFormatIsRefusedNamingTheFormats) {
  // The last extension decides, so the .gif inside "x.gif.bak" does not save it.
  for (const char* value : {"clip.avi", "out.d/run.jpeg", "x.gif.bak"}) {
    Settings s;
    std::string error;
    ASSERT_FALSE(read({{"VGA_RECORD", value}}, s, error)) << value;
    // The message must quote the refused value as well as list what would be taken.
    EXPECT_NE(error.find(value), std::string::npos) << error;
    for (const char* named : {".gif", ".apng", ".mp4", ".webm", "DIR/"}) EXPECT_NE(error.find(named), std::string::npos);
  }
}

TEST(Settings, CaptureSizeSetsTheKeysAndTheRecordingsBlowUpWhichKeepsRawUnlessGiven) {
  struct Case {
    const char* size;
    const char* record;
    pc::Scale keys, recording;
  };
  // The keys' files and the recording have separate scales that can differ under the same
  // settings. For a 320 x 200 frame, 4:3 gives {5, 6}, or 1600 x 1200, and square gives {5, 5}, or
  // 1600 x 1000.
  const Case cases[] = {
      {"", "a.gif", {5, 6}, {1, 1}},        {"raw", "a.gif", {1, 1}, {1, 1}},
      {"4:3", "a/", {5, 6}, {5, 6}},        {"square", "a.apng", {5, 5}, {5, 5}},
      {"", "a.mp4", {5, 6}, {5, 6}},        {"square", "a.webm", {5, 5}, {5, 5}},  // a video is never raw
  };
  for (const Case& c : cases) {
    Settings s;
    std::string error;
    ASSERT_TRUE(read({{"VGA_CAPTURE_SIZE", c.size}, {"VGA_RECORD", c.record}}, s, error)) << error;
    EXPECT_EQ(s.capture.key_scale(), c.keys) << c.size << " " << c.record;
    EXPECT_EQ(s.capture.record_scale(), c.recording) << c.size << " " << c.record;
  }
}

TEST(Settings, AVideoAtRawSizeIsRefused) {
  // The video format may come from the recording's extension or from VGA_CAPTURE_FORMAT. Raw size
  // is refused either way, so the check has to see the settings together.
  const std::map<std::string, std::string> cases[] = {
      {{"VGA_CAPTURE_SIZE", "raw"}, {"VGA_RECORD", "a.mp4"}},
      {{"VGA_CAPTURE_SIZE", "raw"}, {"VGA_CAPTURE_FORMAT", "webm"}},
  };
  for (const auto& env : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(read(env, s, error));
    // rfind from position 0 can match only at the very start, so a result of 0 means the message
    // begins with this text.
    EXPECT_EQ(error.rfind("VGA_CAPTURE_SIZE: raw", 0), 0u) << error;
  }
}

TEST(Settings, FramesTakeALoopOrALoopWithinNFrames) {
  Settings s;
  std::string error;
  ASSERT_TRUE(read({{"VGA_FRAMES", "loop"}}, s, error)) << error;
  ASSERT_TRUE(s.capture.loop);
  // A plain "loop" has no limit, which is held as 0; "loop:350" puts its number here.
  EXPECT_EQ(s.capture.loop->within, 0);
  // A loop is kept apart from the frame count, which stays unset.
  EXPECT_FALSE(s.frames);
  // Zero replay seconds is accepted, while -1 and 601 are among the refused values in the next
  // test.
  ASSERT_TRUE(read({{"VGA_FRAMES", "loop:350"}, {"VGA_CAPTURE_FORMAT", "webm"}, {"VGA_REPLAY_SECONDS", "0"}}, s, error))
      << error;
  EXPECT_EQ(s.capture.loop->within, 350);
  EXPECT_EQ(s.capture.format, pc::CaptureFormat::webm);
  EXPECT_EQ(s.capture.replay_seconds, 0);
}

TEST(Settings, MalformedValueNamesTheSetting) {
  // A value must match to its last character, so "12x" and "70 " with its trailing space fail.
  // Letter case counts for these words: "Square", "CRT" and "GIF" are refused, though the switches
  // and file extensions take any case. "png" is no format name here, even though a .png recording
  // is taken as apng. Some rows sit just past a limit, such as 601 seconds or speed 16.
  const std::pair<const char*, const char*> cases[] = {
      {"VGA_HEADLESS", "maybe"}, {"VGA_HEADLESS", "2"}, {"VGA_FRAMES", "0"},  {"VGA_FRAMES", "-3"},
      {"VGA_FRAMES", "12x"},   {"VGA_FRAMES", "1.5"}, {"VGA_FPS", "fast"},  {"VGA_FPS", "-1"},
      {"VGA_FPS", "inf"},      {"VGA_FPS", "70 "},   {"VGA_KEYS", "1:hold:esc"},
      {"VGA_VSYNC", "enabled"}, {"VGA_ASPECT", "16:10"}, {"VGA_ASPECT", "Square"},
      {"VGA_FRAMES", "loop:"}, {"VGA_FRAMES", "loop:1"}, {"VGA_FRAMES", "loops"}, {"VGA_FRAMES", "loop:9x"},
      {"VGA_CAPTURE_SIZE", "big"}, {"VGA_CAPTURE_SIZE", "5x6"}, {"VGA_CAPTURE_FORMAT", "png"},
      {"VGA_CAPTURE_FORMAT", "GIF"}, {"VGA_REPLAY_SECONDS", "-1"}, {"VGA_REPLAY_SECONDS", "601"},
      {"VGA_REPLAY_SECONDS", "ten"},
      {"VGA_SPEED", "3"},      {"VGA_SPEED", "16"},  {"VGA_SPEED", "1/3"}, {"VGA_SPEED", "0"},
      {"VGA_SPEED", "-2"},     {"VGA_SPEED", "2x"},  {"VGA_LOOK", "CRT"},  {"VGA_LOOK", "smooth"},
  };
  for (auto [name, value] : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(read({{name, value}}, s, error)) << name << "=" << value;
    EXPECT_EQ(error.rfind(name, 0), 0u) << error;  // the line starts with the setting's name
    // The reason has to fit on a single line, so a line break anywhere in it fails.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
