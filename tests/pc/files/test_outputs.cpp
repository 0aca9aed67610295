// The machine, its outputs and key sources: every present reaches every
// output, the end of the run finishes each once, and the PC's own commands
// (pause, screenshot, capture) do what they say whichever source sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/files/file_captures.h"
#include "tests/support/gif_read.h"
#include "pc/core/machine.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the outputs of one test saw; outlives the machine that owns them.
struct Log {
  std::vector<std::string> events;  // "name show N", "name finish", ...
  std::vector<pc::MachineState> states;
};

// An output that is a key source too, as the window is.
class FakeOutput : public pc::Output, public pc::KeySource {
 public:
  using PollScript = std::function<void(int poll, pc::Input&)>;
  FakeOutput(std::string name, Log& log, PollScript script = {})
      : name_(std::move(name)), log_(log), script_(std::move(script)) {}

  void show(const pc::Frame& frame) override {
    log_.events.push_back(name_ + " show " + std::to_string(frame.number));
    if (fail_at_ == frame.number) throw pc::Failure(name_ + " cannot go on");
  }
  void poll(pc::Input& input) override {
    if (script_) script_(++polls_, input);
  }
  bool takes_keys() const override { return true; }
  void state_changed(const pc::MachineState& state) override {
    if (logs_states_) log_.states.push_back(state);
  }
  void finish() override {
    log_.events.push_back(name_ + " finish");
    if (fails_at_finish_) throw pc::Failure(name_ + " cannot be completed");
  }

  long fail_at_ = -1;
  bool fails_at_finish_ = false;
  bool logs_states_ = true;

 private:
  std::string name_;
  Log& log_;
  PollScript script_;
  int polls_ = 0;
};

using Outputs = std::vector<std::unique_ptr<FakeOutput>>;

// Each fake both an output and a key source, in list order.
pc::Devices devices(Outputs fakes, std::unique_ptr<pc::Captures> captures = nullptr) {
  pc::Devices d;
  for (auto& fake : fakes) {
    d.key_sources.push_back(fake.get());
    d.outputs.push_back(std::move(fake));
  }
  d.captures = std::move(captures);
  return d;
}

pc::Settings headless() {
  pc::Settings s;
  s.headless = true;
  return s;
}

void present(pc::Machine& m) {
  const std::vector<std::uint8_t> scr(pc::kFrameBytes, 3);
  m.block_copy(m.frame_memory(), scr.data(), scr.size());
}

int status_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const pc::SwitchOff& off) {
    return off.status;
  }
  return -1;
}

// Whether the run ends with finish() or only with the machine's end.
TEST(Outputs, EachSeesEveryPresentAndIsFinishedOnceInListOrder) {
  for (const bool finish_called : {true, false}) {
    Log log;
    {
      Outputs outputs;
      outputs.push_back(std::make_unique<FakeOutput>("a", log));
      outputs.push_back(std::make_unique<FakeOutput>("b", log));
      pc::Machine m("test", headless(), devices(std::move(outputs)));
      present(m);
      present(m);
      if (finish_called) {
        EXPECT_EQ(m.finish(0), 0);
        EXPECT_EQ(m.finish(0), 0);  // once only, and not again at the end
      }
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"a show 1", "b show 1", "a show 2", "b show 2", "a finish",
                                                    "b finish"}))
        << finish_called;
  }
}

TEST(Outputs, AnOutputThatCannotGoOnSwitchesOffWithStatusOne) {
  Log log;
  auto failing = std::make_unique<FakeOutput>("a", log);
  failing->fail_at_ = 2;
  Outputs outputs;
  outputs.push_back(std::move(failing));
  pc::Machine m("test", headless(), devices(std::move(outputs)));
  present(m);
  EXPECT_EQ(status_of([&] { present(m); }), 1);
}

TEST(Outputs, ClosedWindowAndBreakKeySwitchOff) {
  struct Case {
    bool quit;
    int status;
  };
  for (const Case c : {Case{true, 0}, Case{false, 130}}) {
    Log log;
    Outputs outputs;
    outputs.push_back(std::make_unique<FakeOutput>("w", log, [&](int, pc::Input& in) {
      in.quit = c.quit;
      in.interrupt = !c.quit;
    }));
    pc::Machine m("test", headless(), devices(std::move(outputs)));
    EXPECT_EQ(status_of([&] { present(m); }), c.status);
  }
}

// A file dropped on the window: one the picture cannot be made from is
// noted by its name and why in a few words, and the run goes on; one it
// can switches the machine off as a closed window does, naming the file
// the program is to start again on. Without a way to take drops they
// change nothing.
TEST(Outputs, ADroppedFileIsNotedOrSwitchesOffToStartAgainOnIt) {
  struct Case {
    bool takes_drops;
    std::string refused;
    int status;  // -1: the run goes on
    std::string note;
  };
  const Case cases[] = {
      {true, "", 0, ""},
      {true, "text.png: not a picture", -1, "text.png: not a picture"},
      {true, "/photos/last one.jpg: not a picture format we read; we read PNG, JPEG, GIF", -1,
       "last one.jpg: not a picture format we read"},
      {true, "cannot run /usr/games/mode13-picture: No such file or directory", -1,
       "cannot run /usr/games/mode13-picture: No such file or directory"},
      {false, "", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    Log log;
    Outputs outputs;
    outputs.push_back(std::make_unique<FakeOutput>("w", log, [&](int poll, pc::Input& in) {
      if (poll == 1) in.dropped_files = {"/photos/first.png", "/photos/last one.jpg"};
    }));
    pc::Devices d = devices(std::move(outputs));
    std::vector<std::string> asked;
    if (c.takes_drops) {
      d.take_dropped = [&](const std::string& file) {
        asked.push_back(file);
        return c.refused;
      };
    }
    pc::Machine m("test", headless(), std::move(d));
    EXPECT_EQ(status_of([&] { present(m); }), c.status);
    EXPECT_EQ(asked, c.takes_drops ? std::vector<std::string>{"/photos/last one.jpg"} : std::vector<std::string>{});
    EXPECT_EQ(m.restart_on(), c.status == 0 ? "/photos/last one.jpg" : "");
    if (!c.refused.empty()) {
      ASSERT_FALSE(log.states.empty());
      EXPECT_EQ(log.states.back().note, c.note);
    }
  }
}

// Poll 1 pauses, poll 2 brings keys, poll 3 resumes: the present that was
// paused returns only then, and the keys of the pause never arrive.
TEST(Pause, HoldsThePresentAndDropsTheKeysUntilResumed) {
  Log log;
  int polls = 0;
  Outputs outputs;
  outputs.push_back(std::make_unique<FakeOutput>("w", log, [&](int poll, pc::Input& in) {
    polls = poll;
    if (poll == 1 || poll == 3) in.commands.push_back(pc::Command::toggle_pause);
    if (poll == 2) {
      in.scan_codes.push_back(0x1E);
      in.console_codes.push_back('a');
    }
  }));
  pc::Machine m("test", headless(), devices(std::move(outputs)));
  present(m);
  EXPECT_EQ(polls, 3);
  EXPECT_FALSE(m.paused());
  EXPECT_EQ(log.events, (std::vector<std::string>{"w show 1"}));
  ASSERT_EQ(log.states.size(), 2u);
  EXPECT_TRUE(log.states[0].paused);
  EXPECT_FALSE(log.states[1].paused);
  EXPECT_EQ(m.port_in(pc::kPortKeyboardData), 0);
  EXPECT_FALSE(m.key_waiting());
}

TEST(Pause, ABreakEndsEvenAPausedRun) {
  Log log;
  volatile std::sig_atomic_t break_signal = 0;
  Outputs outputs;
  outputs.push_back(std::make_unique<FakeOutput>("w", log, [&](int poll, pc::Input& in) {
    if (poll == 1) in.commands.push_back(pc::Command::toggle_pause);
    if (poll == 5) break_signal = SIGTERM;
  }));
  pc::Machine m("test", headless(), devices(std::move(outputs)), pc::sleeping_host(), &break_signal);
  EXPECT_EQ(status_of([&] { present(m); }), 128 + SIGTERM);
}

// A machine with one fake window, "w", whose user gives `command` at each
// poll listed, and `captures` for the files the PC's own keys ask for.
std::unique_ptr<pc::Machine> commanded_machine(pc::Command command, std::vector<int> at_polls, Log& log,
                                               std::unique_ptr<pc::Captures> captures) {
  Outputs outputs;
  outputs.push_back(std::make_unique<FakeOutput>("w", log, [=](int poll, pc::Input& in) {
    if (std::count(at_polls.begin(), at_polls.end(), poll)) in.commands.push_back(command);
  }));
  return std::make_unique<pc::Machine>("test", headless(), devices(std::move(outputs), std::move(captures)));
}

// The PC's own captures written as files, asked for by an output's polls.
class FileCapture : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine(pc::Command command, std::vector<int> at_polls) {
    return commanded_machine(command, std::move(at_polls), log_,
                             std::make_unique<pc::FileCaptures>("prog", folder_));
  }
  std::string file(int n, const char* extension) const {
    char name[32];
    std::snprintf(name, sizeof name, "prog-%04d.%s", n, extension);
    return (dir_ / name).string();
  }
  std::string shot(int n) const { return file(n, "png"); }
  TempFolder dir_;
  Log log_;
  std::string folder_ = dir_.path().string() + "/";
};

TEST_F(FileCapture, ScreenshotWritesTheFrameAsItIsWithItsColoursAndThePixelAspect) {
  auto m = machine(pc::Command::screenshot, {2});
  m->video_bios(0x0013);
  std::vector<std::uint8_t> scr(pc::kFrameBytes);
  for (std::size_t i = 0; i < scr.size(); ++i) scr[i] = static_cast<std::uint8_t>(i * 7 / 3);
  m->port_out(pc::kPortDacWriteIndex, 9);
  for (std::uint8_t b : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) m->port_out(pc::kPortDacData, b);
  m->block_copy(m->frame_memory(), scr.data(), scr.size());  // poll 1
  m->port_in(pc::kPortKeyboardData);                         // poll 2: the shot
  const auto png = read_indexed_png(shot(1));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 320);
  EXPECT_EQ(png->height, 200);
  EXPECT_EQ(png->pixels, scr);
  const auto colours = m->colours().expanded();
  ASSERT_EQ(png->palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(png->palette[i], (pc::Rgb{colours[i].r, colours[i].g, colours[i].b})) << i;
  }
  // 6 across and 5 down a unit: each pixel 5 wide to 6 tall.
  EXPECT_EQ(png->pixels_per_unit_x, 6u);
  EXPECT_EQ(png->pixels_per_unit_y, 5u);
  EXPECT_EQ(log_.events, (std::vector<std::string>{"w show 1"}));  // a screenshot is no present
}

TEST_F(FileCapture, ScreenshotTakesTheNextFreeNumberAndNeverReplacesAFile) {
  { std::ofstream(shot(2)) << "mine"; }
  auto m = machine(pc::Command::screenshot, {1, 2});
  m->port_in(pc::kPortKeyboardData);
  m->port_in(pc::kPortKeyboardData);
  EXPECT_TRUE(read_indexed_png(shot(1)));
  EXPECT_EQ(fs::file_size(shot(2)), 4u);
  EXPECT_TRUE(read_indexed_png(shot(3)));
}

TEST_F(FileCapture, ScreenshotOneThatCannotBeWrittenLeavesTheRunGoing) {
  folder_ = (dir_ / "missing").string() + "/";
  auto m = machine(pc::Command::screenshot, {1});
  m->port_in(pc::kPortKeyboardData);
  EXPECT_EQ(m->looks(), 1);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// The name is the first free one when the capture starts; should another
// run's capture take it meanwhile, this one takes the next free at its end.
TEST_F(FileCapture, GifCaptureTakesTheNextFreeNameAndRecordsFromItsStart) {
  for (const bool taken_meanwhile : {false, true}) {
    SCOPED_TRACE(taken_meanwhile ? "its name taken during the capture" : "its name free");
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    { std::ofstream(file(1, "gif")) << "mine"; }
    auto m = machine(pc::Command::toggle_capture, {1, 6});
    std::vector<std::uint8_t> scr(pc::kFrameBytes);
    for (std::uint8_t n = 1; n <= 8; ++n) {  // present n, then poll n
      scr.assign(scr.size(), n);
      m->block_copy(m->frame_memory(), scr.data(), scr.size());
      if (n == 3 && taken_meanwhile) std::ofstream(file(2, "gif")) << "theirs";
    }
    EXPECT_EQ(fs::file_size(file(1, "gif")), 4u);
    const int ours = taken_meanwhile ? 3 : 2;
    if (taken_meanwhile) {
      EXPECT_EQ(fs::file_size(file(2, "gif")), 6u);
    }
    const auto gif = read_gif(file(ours, "gif"));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->images.size(), 3u);  // presents 2, 4 and 6 (the first, third, fifth it saw)
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(gif->images[i].screen[0], 2 * i + 2) << i;
    EXPECT_FALSE(fs::exists(file(ours + 1, "gif")));
  }
}

// Another delivery, as a web page's: it is told of each file once complete,
// reads it then and removes it, so the next takes the same name; it is told
// of nothing that failed.
class TakingDelivery : public pc::CaptureDelivery {
 public:
  explicit TakingDelivery(std::string folder, std::vector<std::string>& told)
      : folder_(std::move(folder)), told_(told) {}
  const std::string& folder() const override { return folder_; }
  void started(const std::string& path) override { told_.push_back("started " + fs::path(path).filename().string()); }
  void complete(pc::CaptureKind kind, const std::string& path) override {
    const bool whole =
        kind == pc::CaptureKind::screenshot ? read_indexed_png(path).has_value() : read_gif(path).has_value();
    told_.push_back((whole ? "whole " : "broken ") + fs::path(path).filename().string());
    fs::remove(path);
  }

 private:
  std::string folder_;
  std::vector<std::string>& told_;
};

TEST_F(FileCapture, ADeliveryTakesEachCompleteFileAndHearsOfNoFailure) {
  struct Case {
    pc::Command command;
    std::vector<int> at_polls;
    std::string folder;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {pc::Command::screenshot, {1, 2}, folder_, {"whole prog-0001.png", "whole prog-0001.png"}},
      // The second capture is still running at the end, and completed.
      {pc::Command::toggle_capture,
       {1, 3, 4},
       folder_,
       {"started prog-0001.gif", "whole prog-0001.gif", "started prog-0001.gif", "whole prog-0001.gif"}},
      {pc::Command::screenshot, {1}, folder_ + "missing/", {}},
      {pc::Command::toggle_capture, {1, 3}, folder_ + "missing/", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> told;
    auto m = commanded_machine(
        c.command, c.at_polls, log_,
        std::make_unique<pc::FileCaptures>("prog", std::make_unique<TakingDelivery>(c.folder, told)));
    for (int i = 0; i < 5; ++i) present(*m);
    m->finish(0);
    EXPECT_EQ(told, c.told) << c.folder;
    EXPECT_TRUE(fs::is_empty(dir_.path()));
  }
}

// HOME as given, for as long as this lives.
class HomeAt {
 public:
  explicit HomeAt(const std::string& home) {
    if (const char* was = std::getenv("HOME")) was_ = was;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeAt() { was_ ? ::setenv("HOME", was_->c_str(), 1) : ::unsetenv("HOME"); }
  HomeAt(const HomeAt&) = delete;
  HomeAt& operator=(const HomeAt&) = delete;

 private:
  std::optional<std::string> was_;
};

// The notes the window's title shows a while, in order.
std::vector<std::string> notes(const Log& log) {
  std::vector<std::string> notes;
  for (const pc::MachineState& state : log.states) {
    if (!state.note.empty()) notes.push_back(state.note);
  }
  return notes;
}

// Each file saved, or not, is noted for the user with its folder as they
// know it: the home folder (a whole folder of the path only) as "~".
TEST_F(FileCapture, NotesEachFileSavedOrNotInItsFolder) {
  const std::string dir = dir_.path().string();
  struct Case {
    pc::Command command;
    std::vector<int> at_polls;
    std::string folder;  // under dir
    std::string home;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {pc::Command::screenshot, {1, 2}, "", dir, {"saved prog-0001.png in ~", "saved prog-0002.png in ~"}},
      {pc::Command::screenshot, {1}, "shots/", dir + "/", {"saved prog-0001.png in ~/shots"}},
      {pc::Command::screenshot, {1}, "", dir.substr(0, dir.size() - 1), {"saved prog-0001.png in " + dir}},
      {pc::Command::screenshot, {1}, "", "/", {"saved prog-0001.png in " + dir}},
      {pc::Command::screenshot, {1}, "missing/", dir, {"screenshot not saved in ~/missing: No such file or directory"}},
      {pc::Command::toggle_capture, {1, 3}, "", dir, {"capturing to prog-0001.gif in ~", "saved prog-0001.gif in ~"}},
      {pc::Command::toggle_capture, {1}, "missing/", dir,
       {"capture not started in ~/missing: No such file or directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notes.front());
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    fs::create_directories(dir_.path() / "shots");
    const HomeAt home(c.home);
    folder_ = dir + "/" + c.folder;
    log_ = Log{};
    auto m = machine(c.command, c.at_polls);
    for (int i = 0; i < 5; ++i) present(*m);
    m->finish(0);
    EXPECT_EQ(notes(log_), c.notes);
  }
}

// File captures whose capture is a fake output, to see what reaches it;
// the names they claim go to a folder of their own.
struct FakeCaptures {
  explicit FakeCaptures(Log& log, long fail_at = -1) : log_(log), fail_at_(fail_at) {}
  std::unique_ptr<pc::Captures> make() {
    return std::make_unique<pc::FileCaptures>("prog", dir_.path().string() + "/", [this](const std::string&) {
      auto capture = std::make_unique<FakeOutput>("capture" + std::to_string(++started_), log_);
      capture->logs_states_ = false;
      capture->fail_at_ = fail_at_;
      capture->fails_at_finish_ = fails_at_finish_;
      return capture;
    });
  }
  bool fails_at_finish_ = false;

 private:
  TempFolder dir_;
  Log& log_;
  long fail_at_;
  int started_ = 0;
};

TEST(Capture, GetsThePresentsBetweenStartAndStopAndIsFinishedAtStop) {
  Log log;
  FakeCaptures captures(log);
  auto m = commanded_machine(pc::Command::toggle_capture, {1, 3, 4}, log, captures.make());
  for (int i = 0; i < 5; ++i) present(*m);  // polls 1..5
  m->finish(0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"w show 1", "w show 2", "capture1 show 2", "w show 3",
                                                  "capture1 show 3", "capture1 finish", "w show 4", "w show 5",
                                                  "capture2 show 5", "w finish", "capture2 finish"}));
  ASSERT_EQ(log.states.size(), 3u);
  EXPECT_TRUE(log.states[0].capturing);
  EXPECT_FALSE(log.states[1].capturing);
  EXPECT_TRUE(log.states[2].capturing);
}

// A capture that fails, at a frame or at the end of the run, ends alone: the
// run goes on, and its status is not the capture's.
TEST(Capture, OneThatFailsEndsAloneAndTheRunGoesOn) {
  struct Case {
    long fail_at;
    bool fails_at_finish;
    std::vector<std::string> events;
    std::vector<bool> capturing;  // the window's states
    std::string last_note;        // its beginning
  };
  const Case cases[] = {
      {3, false,
       {"w show 1", "w show 2", "capture1 show 2", "w show 3", "capture1 show 3", "w show 4", "w finish"},
       {true, false},
       "capture not saved: capture1 cannot go on"},
      // The window gone, the failure is said on standard error alone.
      {-1, true,
       {"w show 1", "w show 2", "capture1 show 2", "w show 3", "capture1 show 3", "w show 4", "capture1 show 4",
        "w finish", "capture1 finish"},
       {true},
       "capturing to prog-0001.gif in "},
  };
  for (const Case& c : cases) {
    Log log;
    FakeCaptures captures(log, c.fail_at);
    captures.fails_at_finish_ = c.fails_at_finish;
    auto m = commanded_machine(pc::Command::toggle_capture, {1}, log, captures.make());
    for (int i = 0; i < 4; ++i) present(*m);
    EXPECT_EQ(m->finish(0), 0) << c.fail_at;
    EXPECT_EQ(log.events, c.events) << c.fail_at;
    std::vector<bool> capturing;
    for (const pc::MachineState& state : log.states) capturing.push_back(state.capturing);
    EXPECT_EQ(capturing, c.capturing) << c.fail_at;
    ASSERT_FALSE(log.states.empty());
    EXPECT_EQ(log.states.back().note.rfind(c.last_note, 0), 0u) << log.states.back().note;
  }
}

}  // namespace
