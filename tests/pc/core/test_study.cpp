// Studying a run: steps while paused, going back a frame (the program run
// again from the start to it, with the keys it had), the speed and the look
// commands, and the state the outputs are told of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/pc.h"

namespace {

// A frame as a screen saw it: its number, what the program drew, and
// whether it came again after going back.
struct Shown {
  long number;
  int drawn;
  bool again;
  bool operator==(const Shown&) const = default;
};

// A screen that is its own key source, as the window is: at each poll it
// asks `user` what to do, given what it has shown so far.
class Screen : public pc::Output, public pc::KeySource {
 public:
  using User = std::function<void(const std::vector<Shown>& shown, pc::Input& input)>;
  explicit Screen(User user) : user_(std::move(user)) {}
  void show(const pc::Frame& frame) override { shown.push_back({frame.number, frame.pixels[0], false}); }
  void show_again(const pc::Frame& frame) override { shown.push_back({frame.number, frame.pixels[0], true}); }
  void poll(pc::Input& input) override {
    if (user_) user_(shown, input);
  }
  bool takes_keys() const override { return true; }
  void state_changed(const pc::MachineState& state) override { states.push_back(state); }
  void recipe_changed(const pc::SharedRecipe& told) override { recipe = *told; }

  std::vector<Shown> shown;
  std::vector<pc::MachineState> states;
  std::optional<pc::Recipe> recipe;  // the last told

 private:
  User user_;
};

// A program whose every frame depends on all it did and every key it saw:
// frame memory, a counter of its own, the keyboard port and the console.
int keyed_program() {
  static std::vector<std::uint8_t> scr;  // the program's globals, as the demos have
  static unsigned sum;
  pc::int10(0x0013);
  scr.assign(pc::kFrameBytes, 0);
  sum = 7;
  for (;;) {
    scr[0] = static_cast<std::uint8_t>(sum);
    pc::block_copy(pc::frame_memory(), scr.data(), scr.size());
    const std::uint8_t scan = pc::inp(pc::kPortKeyboardData);
    sum = sum * 31 + scan + 1;
    if (pc::dos_key_waiting()) sum += pc::dos_read_key() * 7u;
  }
}

// The user's keys: the program's, at the first poll after the frame named.
void type_after(const std::vector<Shown>& shown, long frame, std::uint8_t scan, std::uint8_t console, pc::Input& in) {
  if (!shown.empty() && shown.back().number == frame && !shown.back().again) {
    in.scan_codes.push_back(scan);
    in.console_codes.push_back(console);
  }
}

// The program's keys of both runs, at every poll while frames 3 and 11
// are shown, while it runs (so not on the way back, nor in the pause
// between them), and a scripted one at the 5th look.
void programs_keys(const std::vector<Shown>& shown, pc::Input& in) {
  type_after(shown, 3, 0x1E, 'a', in);
  type_after(shown, 11, 0x30, 'b', in);
}

pc::Settings settings() {
  pc::Settings s;
  s.headless = true;  // no pace: the test runs at once
  s.keys = pc::parse_key_script("5:type:z");
  return s;
}

// Runs keyed_program on a machine whose one screen is `user`'s until it
// quits; returns what the screen showed, and its states in `states`. With
// `recipes`, the machine tells its recipe (the last in `told`) and runs
// `replay`, when given.
struct Recipes {
  std::optional<pc::Recipe> replay;
  std::optional<pc::Recipe> told;
};
std::vector<Shown> run(const Screen::User& user, std::vector<pc::MachineState>* states = nullptr,
                       Recipes* recipes = nullptr) {
  auto screen = std::make_unique<Screen>(user);
  Screen& seen = *screen;
  pc::Devices devices;
  devices.key_sources.push_back(screen.get());
  devices.outputs.push_back(std::move(screen));
  if (recipes) {
    devices.recipe.emplace();
    devices.recipe->program = "test";
    devices.recipe->key_script = "5:type:z";
    devices.replay = recipes->replay;
  }
  pc::Machine machine("test", settings(), std::move(devices));
  // What the screen saw, taken before the machine lets its outputs go.
  std::vector<Shown> shown;
  const int status = pc::run_on(machine, [&] {
    try {
      return keyed_program();
    } catch (const pc::SwitchOff&) {
      shown = seen.shown;
      if (states) *states = seen.states;
      if (recipes) recipes->told = seen.recipe;
      throw;
    }
  });
  EXPECT_EQ(status, 0);
  return shown;
}

TEST(Study, StepsAndStepsBackShowTheFramesOfAStraightRunAndGoOnAsIt) {
  // The straight run: 12 frames.
  const std::vector<Shown> straight = run([&](const std::vector<Shown>& shown, pc::Input& in) {
    programs_keys(shown, in);
    if (shown.back().number == 12) in.quit = true;
  });
  ASSERT_EQ(straight.size(), 12u);

  // Paused at 6: three steps in one go (to 9), back twice (8, 7), a step
  // (8), on again and to 12. The keys typed while paused go nowhere.
  enum Phase { running, paused, stepped, back_once, back_twice, on_again } phase = running;
  std::vector<pc::MachineState> states;
  const std::vector<Shown> shown = run(
      [&](const std::vector<Shown>& seen, pc::Input& in) {
        programs_keys(seen, in);
        const Shown& last = seen.back();
        switch (phase) {
          case running:
            if (last.number == 6) {
              in.commands.push_back(pc::Command::toggle_pause);
              phase = paused;
            }
            break;
          case paused:
            in.commands.insert(in.commands.end(), 3, pc::Command::step);
            in.scan_codes.push_back(0x2C);  // typed while paused: gone
            phase = stepped;
            break;
          case stepped:
            if (last.number == 9) {
              in.commands.push_back(pc::Command::step_back);
              phase = back_once;
            }
            break;
          case back_once:
            if (last.number == 8) {
              in.commands.push_back(pc::Command::step_back);
              phase = back_twice;
            }
            break;
          case back_twice:
            if (last.number == 7) {
              in.commands.push_back(pc::Command::step);
              in.commands.push_back(pc::Command::toggle_pause);
              phase = on_again;
            }
            break;
          case on_again:
            if (last.number == 12) in.quit = true;
            break;
        }
      },
      &states);

  const auto at = [&](long n, bool again) { return Shown{n, straight[static_cast<std::size_t>(n - 1)].drawn, again}; };
  std::vector<Shown> expected;
  for (long n = 1; n <= 9; ++n) expected.push_back(at(n, false));
  for (const long n : {8L, 7L, 8L, 9L}) expected.push_back(at(n, true));
  for (long n = 10; n <= 12; ++n) expected.push_back(at(n, false));
  EXPECT_EQ(shown, expected);
  // Paused, the state names the frame shown, each step's and each going back's.
  std::vector<long> paused_at;
  for (const pc::MachineState& state : states) {
    if (state.paused && (paused_at.empty() || paused_at.back() != state.paused_at)) paused_at.push_back(state.paused_at);
  }
  EXPECT_EQ(paused_at, (std::vector<long>{6, 7, 8, 9, 8, 7}));  // the last step's frame shown running
}

// A recipe told at the end holds the keys typed at their moments: run from
// a later frame, it shows that frame and those after as the first run did,
// the keys before it met on the way, and tells the same keys again.
TEST(Study, ARunOfTheRecipeToldFromALaterFrameShowsTheFramesOfTheFirstRun) {
  Recipes first;
  const std::vector<Shown> straight = run(
      [&](const std::vector<Shown>& shown, pc::Input& in) {
        programs_keys(shown, in);
        if (shown.back().number == 12) in.quit = true;
      },
      nullptr, &first);
  ASSERT_EQ(straight.size(), 12u);
  ASSERT_TRUE(first.told);
  // 'a' and 'b', at each poll of frames 3 and 11; the script's are its own.
  ASSERT_GE(first.told->keys.size(), 2u);
  for (const pc::LoggedKeys& keys : first.told->keys) {
    EXPECT_TRUE(keys.console_codes == std::vector<std::uint8_t>{'a'} || keys.console_codes == std::vector<std::uint8_t>{'b'});
  }
  EXPECT_EQ(first.told->key_script, "5:type:z");

  Recipes again;
  again.replay = first.told;
  again.replay->start = 7;
  const std::vector<Shown> shown = run(
      [&](const std::vector<Shown>& seen, pc::Input& in) {
        if (!seen.empty() && seen.back().number == 12) in.quit = true;
      },
      nullptr, &again);
  const std::vector<Shown> expected(straight.begin() + 6, straight.end());
  EXPECT_EQ(shown, expected);
  ASSERT_TRUE(again.told);
  ASSERT_EQ(again.told->keys.size(), first.told->keys.size());
  for (std::size_t i = 0; i < again.told->keys.size(); ++i) {
    EXPECT_EQ(again.told->keys[i].moment, first.told->keys[i].moment);
    EXPECT_EQ(again.told->keys[i].scan_codes, first.told->keys[i].scan_codes);
  }
}

TEST(Study, StepsAndGoingBackWaitForAPauseAndTheFirstFrameHasNoneBefore) {
  // Running, neither does a thing (the keys that ask for them are the
  // program's then); paused at the first frame, there is nothing to go back to.
  const std::vector<Shown> shown = run([&](const std::vector<Shown>& seen, pc::Input& in) {
    if (seen.size() == 2) in.commands = {pc::Command::step, pc::Command::step_back};
    if (seen.size() == 3) in.quit = true;
  });
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_FALSE(shown[2].again);

  bool paused = false;
  const std::vector<Shown> first = run([&](const std::vector<Shown>& seen, pc::Input& in) {
    if (!paused && seen.size() == 1) {
      in.commands = {pc::Command::toggle_pause, pc::Command::step_back, pc::Command::toggle_pause};
      paused = true;
    } else if (seen.size() == 2) {
      in.quit = true;
    }
  });
  EXPECT_EQ(first.size(), 2u);
  EXPECT_FALSE(first[1].again);
}

TEST(Study, SpeedHalvesAndDoublesWithinItsRangeAndTheLookCyclesWithANote) {
  int polls = 0;
  std::vector<pc::MachineState> states;
  run(
      [&](const std::vector<Shown>&, pc::Input& in) {
        switch (++polls) {
          case 1: in.commands.assign(4, pc::Command::slower); break;   // to 1/8, and no further
          case 2: in.commands.assign(7, pc::Command::faster); break;   // to 8, and no further
          case 3: in.commands.assign(2, pc::Command::cycle_look); break;
          case 4: in.commands.assign(1, pc::Command::cycle_look); break;
          case 5: in.quit = true; break;
        }
      },
      &states);
  std::vector<int> speeds;
  std::vector<std::string> looks;
  for (const pc::MachineState& s : states) {
    if (speeds.empty() || speeds.back() != s.speed_step) speeds.push_back(s.speed_step);
    const std::string look = pc::look_name(s.look) + (" " + s.note);
    if (looks.empty() || looks.back() != look) looks.push_back(look);
  }
  EXPECT_EQ(speeds, (std::vector<int>{-1, -2, -3, -2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(looks, (std::vector<std::string>{"sharp ", "pixel pixel look", "crt crt look", "sharp sharp look"}));
}

TEST(Study, TheSpeedSetAtTheStartScalesThePaceAndTheLookIsTheOutputsFromTheStart) {
  pc::Settings s;
  s.fps = 100;
  s.speed_step = -2;
  s.look = pc::Look::crt;
  auto screen = std::make_unique<Screen>(nullptr);
  Screen& seen = *screen;
  pc::Devices devices;
  devices.outputs.push_back(std::move(screen));
  pc::Machine machine("test", s, std::move(devices));
  ASSERT_FALSE(seen.states.empty());
  EXPECT_EQ(seen.states.back().look, pc::Look::crt);
  EXPECT_EQ(seen.states.back().speed_step, -2);
  // 25 frames a second: the third present goes 80 ms after the first.
  std::vector<std::uint8_t> scr(pc::kFrameBytes, 1);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) machine.block_copy(machine.frame_memory(), scr.data(), scr.size());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

}  // namespace
