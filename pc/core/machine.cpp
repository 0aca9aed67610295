#include "pc/core/machine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>

#include "pc/core/speed.h"
#include "pc/core/text.h"

namespace pc {

namespace {

Machine* g_current = nullptr;

class SleepingHost : public Host {
 public:
  void sleep_until(Clock::time_point due) override { std::this_thread::sleep_until(due); }
};

// How long a wait sleeps before it looks again for a break or a window
// event: short enough that either ends the wait at once, long enough that
// waiting costs nothing.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// How often, in moments, the way back asks the key sources whether the
// window was closed or a break typed: seldom enough to cost nothing
// beside the program's own work, often enough to answer at once.
constexpr long kSourcesAskedEvery = 256;

// The pace at a speed: the PC's own (VGA_FPS's, or the refresh rate in a
// window) times the speed; unlimited stays so. Where the host display sets
// the pace (VGA_VSYNC) another speed is held to the PC's own clock.
double paced_rate(const Settings& settings, int speed_step) {
  double rate = settings.presents_per_second();
  if (rate == 0 && settings.vsync && !settings.headless && !settings.fps && speed_step != 0) rate = kRefreshRate;
  return rate * speed_factor(speed_step);
}

// A refusal as a title bar's note: the file by the name the user sees in
// their folder, not the path it was dropped by, and why in a few words,
// the first clause of the reason ("photo.txt: not a picture format we read").
std::string brief_refusal(const std::string& refused, const std::string& file, const std::string& name) {
  std::string line = refused;
  if (line.rfind(file + ": ", 0) == 0) line.replace(0, file.size(), name);
  return line.substr(0, line.find("; "));
}

}  // namespace

Host& sleeping_host() {
  static SleepingHost host;
  return host;
}

Machine::Machine(std::string program, Settings settings, Devices devices, Host& host,
                 const volatile std::sig_atomic_t* break_signal)
    : program_(std::move(program)),
      settings_(std::move(settings)),
      outputs_(std::move(devices.outputs)),
      key_sources_(std::move(devices.key_sources)),
      captures_(devices.captures.get()),
      under_way_notice_(std::move(devices.under_way_notice)),
      take_dropped_(std::move(devices.take_dropped)),
      recipe_(std::move(devices.recipe)),
      replay_(std::move(devices.replay)),
      host_(host),
      break_signal_(break_signal),
      speed_step_(settings_.speed_step),
      look_(settings_.look),
      pacer_(paced_rate(settings_, speed_step_)) {
  if (devices.captures) {
    devices.captures->notes_to([this](const std::string& line) { show_note(line); });
    outputs_.push_back(std::move(devices.captures));
  }
  // Items for the same look keep the order they were written in.
  std::stable_sort(settings_.keys.begin(), settings_.keys.end(),
                   [](const ScriptItem& a, const ScriptItem& b) { return a.look < b.look; });
  // A replay runs unseen to its start, as a step back runs to its frame.
  if (replay_) {
    going_to_ = std::max(1L, replay_->start);
    if (settings_.frames) *settings_.frames += *going_to_ - 1;
    pause_at_start_ = replay_->paused && !settings_.headless;
  }
  // A look or a speed set from the start is the outputs' from the start.
  tell_state();
  tell_recipe();
  host_.paced(pacer_.period());
}

Machine::~Machine() { finish(0); }

int Machine::finish(int status) {
  if (finished_) return status;
  finished_ = true;
  // In list order: the window closes before the recorders complete their
  // files, so any message about those is not hidden behind it.
  for (auto& output : outputs_) {
    try {
      output->finish();
    } catch (const Failure& failure) {
      say(failure.what());
      status = 1;
    }
  }
  key_sources_.clear();
  captures_ = nullptr;
  outputs_.clear();
  return status;
}

void Machine::say(const std::string& line) const { pc::say(program_, line); }

void Machine::fail(const std::string& message) {
  say(message);
  switch_off(1);
}

void Machine::check_break() {
  if (break_signal_ && *break_signal_) switch_off(128 + *break_signal_);
}

void Machine::video_bios(std::uint16_t ax) {
  check_break();
  if (ax == 0x0013) {
    frame_.fill(0);
    colours_.load_default();
    graphics_mode_ = true;
    send_frame(&Output::enter_graphics);
    if (!going_back()) outputs_in_graphics_ = true;
  } else if (ax == 0x0003) {
    graphics_mode_ = false;
    if (going_back()) return;
    outputs_in_graphics_ = false;
    for (auto& output : outputs_) output->enter_text();
  }
}

void Machine::port_out(std::uint16_t port, std::uint8_t value) {
  if (port == kPortDacWriteIndex) {
    colours_.write_index(value);
  } else if (port == kPortDacData) {
    colours_.write_data(value);
  }
}

std::uint8_t Machine::port_in(std::uint16_t port) {
  if (port == kPortKeyboardData) {
    look_at_keyboard();
    return latest_scan_code_;
  }
  return 0xFF;  // nothing answers: the bus floats high
}

void Machine::block_copy(void* destination, const void* source, std::size_t count) {
  auto* dst = static_cast<std::uint8_t*>(destination);
  std::uint8_t* const begin = frame_.data();
  std::uint8_t* const end = begin + frame_.size();
  // Compare as integers: the destination is usually not inside frame memory.
  const auto at = reinterpret_cast<std::uintptr_t>(dst);
  const bool to_screen = at >= reinterpret_cast<std::uintptr_t>(begin) && at < reinterpret_cast<std::uintptr_t>(end);
  if (!to_screen) {
    std::memmove(dst, source, count);
    return;
  }
  std::memmove(dst, source, std::min(count, static_cast<std::size_t>(end - dst)));
  present();
}

void Machine::present() {
  check_break();
  ++presents_;
  ++moments_;
  if (going_back()) {
    if (presents_ < *going_to_) return pass_on_the_way_back();
    arrive();
  }
  const bool again = presents_ <= shown_up_to_;
  send_frame(again ? &Output::show_again : &Output::show);
  shown_up_to_ = std::max(shown_up_to_, presents_);
  // Said at the first frame shown: a replay's may be a later one.
  if (!again && !under_way_notice_.empty()) {
    say(under_way_notice_);
    under_way_notice_.clear();
  }
  if (paused_) {
    // A step ends with its frame, which the pause then holds.
    if (steps_ > 0) --steps_;
    tell_state();
  }
  host_.yield();
  if (settings_.frames && presents_ >= *settings_.frames) switch_off(0);
  if (const auto due = pacer_.hold_until(FramePacer::Clock::now())) {
    wait_until(*due);
  } else {
    poll_keys();
  }
}

void Machine::arrive() {
  going_to_.reset();
  log_.drop_the_rest();
  tell_recipe();
  // A replay from a later frame has shown nothing yet, the mode set included.
  if (graphics_mode_ && !outputs_in_graphics_) {
    send_frame(&Output::enter_graphics);
    outputs_in_graphics_ = true;
  }
  if (pause_at_start_) {
    pause_at_start_ = false;
    paused_ = true;
    steps_ = 0;
  }
}

void Machine::send_frame(void (Output::*call)(const Frame&)) {
  // Headless, nothing is sent, and nothing is expanded; on the way back
  // nothing is shown.
  if (outputs_.empty() || going_back()) return;
  const Frame frame{frame_, colours_.expanded(), presents_};
  for (auto& output : outputs_) {
    try {
      (*output.*call)(frame);
    } catch (const Failure& failure) {
      fail(failure.what());
    }
  }
  // A capture that failed on this frame has ended by itself.
  if (captures_ && captures_->capturing() != told_.capturing) tell_state();
}

// Sleeps in slices, so that Ctrl-C or closing the window ends even a long
// wait (a very low VGA_FPS) at once, and the window stays responsive.
void Machine::wait_until(FramePacer::Clock::time_point due) {
  for (;;) {
    check_break();
    poll_keys();
    const auto now = FramePacer::Clock::now();
    if (now >= due) return;
    host_.sleep_until(std::min(due, now + kWaitSlice));
  }
}

void Machine::poll_keys() {
  feed_replay_keys();
  if (going_back()) return replay_keys();
  gather_input();
  hold_while_paused();
}

void Machine::replay_keys() {
  check_break();
  if (moments_ % kSourcesAskedEvery == 0) {
    Input input;
    for (KeySource* source : key_sources_) source->poll(input);
    if (input.interrupt) switch_off(128 + SIGINT);
    if (input.quit) switch_off(0);
  }
  while (const LoggedKeys* keys = log_.next_due(moments_)) deliver(keys->scan_codes, keys->console_codes);
}

void Machine::feed_replay_keys() {
  if (!replay_) return;
  const auto& keys = replay_->keys;
  while (next_replay_key_ < keys.size() && keys[next_replay_key_].moment <= moments_) {
    deliver(keys[next_replay_key_].scan_codes, keys[next_replay_key_].console_codes);
    ++next_replay_key_;
  }
}

// The keys typed are those of the recipe run, if any, and those logged, in
// the order they reached the program.
void Machine::tell_recipe() {
  if (!recipe_ || outputs_.empty()) return;
  auto recipe = std::make_shared<Recipe>(*recipe_);
  const std::vector<LoggedKeys> none;
  const auto& replayed = replay_ ? replay_->keys : none;
  const auto& typed = log_.entries();
  recipe->keys.reserve(replayed.size() + typed.size());
  std::merge(replayed.begin(), replayed.end(), typed.begin(), typed.end(), std::back_inserter(recipe->keys),
             [](const LoggedKeys& a, const LoggedKeys& b) { return a.moment < b.moment; });
  SharedRecipe told;
  if (recipe->keys.size() <= kMostRecipeKeys) told = std::move(recipe);
  for (auto& output : outputs_) output->recipe_changed(told);
}

void Machine::pass_on_the_way_back() {
  feed_replay_keys();
  replay_keys();
  host_.yield();
}

// The frame before the one shown, or before the one a step under way goes to.
void Machine::step_back() {
  const long frame = presents_ + steps_ - 1;
  if (frame < 1) return;
  throw GoingBack{frame};
}

void Machine::start_over(long frame) {
  frame_.fill(0);
  colours_ = ColourTable{};
  latest_scan_code_ = 0;
  console_.clear();
  next_script_item_ = 0;
  next_replay_key_ = 0;
  graphics_mode_ = false;
  presents_ = looks_ = moments_ = 0;
  steps_ = 0;
  log_.rewind();
  going_to_ = frame;
}

void Machine::set_speed(int step) {
  step = std::clamp(step, kSlowestSpeed, kFastestSpeed);
  if (step == speed_step_) return;
  speed_step_ = step;
  pacer_ = FramePacer(paced_rate(settings_, speed_step_));
  host_.paced(pacer_.period());
  tell_state();
}

void Machine::gather_input() {
  if (captures_) captures_->poll();
  expire_note();
  Input input;
  for (KeySource* source : key_sources_) source->poll(input);
  take_input(input);
}

void Machine::take_input(const Input& input) {
  if (input.interrupt) switch_off(128 + SIGINT);
  if (input.quit) switch_off(0);
  // Of several files dropped at once, the one let go of last.
  if (!input.dropped_files.empty()) take_dropped(input.dropped_files.back());
  for (const Command command : input.commands) {
    switch (command) {
      case Command::toggle_pause:
        paused_ = !paused_;
        steps_ = 0;
        tell_state();
        break;
      case Command::step:
        if (paused_) ++steps_;
        break;
      case Command::step_back:
        if (paused_) step_back();
        break;
      case Command::slower: set_speed(speed_step_ - 1); break;
      case Command::faster: set_speed(speed_step_ + 1); break;
      case Command::cycle_look:
        look_ = next_look(look_);
        show_note(std::string(look_name(look_)) + " look");
        break;
      case Command::screenshot:
        if (captures_) captures_->shoot(Frame{frame_, colours_.expanded(), presents_});
        break;
      case Command::toggle_capture:
        if (captures_) {
          captures_->toggle();
          tell_state();
        }
        break;
      case Command::save_replay:
        if (captures_) captures_->save_replay();
        break;
    }
  }
  // A frozen PC takes no keys: those pressed while paused are gone.
  if (paused_) return;
  if (input.scan_codes.empty() && input.console_codes.empty()) return;
  deliver(input.scan_codes, input.console_codes);
  log_.add({moments_, input.scan_codes, input.console_codes});
  tell_recipe();
}

void Machine::deliver(const std::vector<std::uint8_t>& scan_codes, const std::vector<std::uint8_t>& console_codes) {
  if (!scan_codes.empty()) latest_scan_code_ = scan_codes.back();
  console_.insert(console_.end(), console_codes.begin(), console_codes.end());
}

// A photo dropped on the window is made the program's picture and the
// program starts again on it, its recordings finished: the machine
// switches off as for a closed window. One that cannot be made is noted,
// and the program goes on as it was.
void Machine::take_dropped(const std::string& file) {
  if (!take_dropped_) return;
  const std::string name = std::filesystem::path(file).filename().string();
  show_note("converting " + name + " ...");
  const std::string refused = take_dropped_(file);
  if (refused.empty()) {
    restart_on_ = file;
    switch_off(0);
  }
  show_note(brief_refusal(refused, file, name));
  // The time spent converting is not owed to the frame rate.
  pacer_.restart();
}

// The program stays inside its present or its look at the keyboard until the
// pause ends; the key sources are still polled, so the pause can end, and so
// can the run.
void Machine::hold_while_paused() {
  if (!paused_ || steps_ > 0) return;
  while (paused_ && steps_ == 0) {
    check_break();
    host_.sleep_until(FramePacer::Clock::now() + kWaitSlice);
    gather_input();
  }
  // The time spent paused is not owed to the frame rate.
  pacer_.restart();
}

void Machine::report(const std::string& line) {
  // Said once: a run from the start to go back says it again to no one.
  if (!going_back()) say(line);
  report_ = line;
  tell_state();
}

// Only a change is told: a capture's key changes its state and notes it.
void Machine::tell_state() {
  // On the way back the outputs learn only where it ends.
  if (going_back()) return;
  MachineState now{paused_,         paused_ ? presents_ : 0, speed_step_, look_,
                   captures_ && captures_->capturing(), report_, note_};
  if (now == told_) return;
  told_ = std::move(now);
  for (auto& output : outputs_) output->state_changed(told_);
}

void Machine::show_note(const std::string& line) {
  // A capture completed at the end has no window left to tell.
  if (finished_) return;
  note_ = line;
  note_until_ = FramePacer::Clock::now() + kNoteShown;
  tell_state();
}

void Machine::expire_note() {
  if (note_.empty() || FramePacer::Clock::now() < note_until_) return;
  note_.clear();
  tell_state();
}

void Machine::look_at_keyboard() {
  check_break();
  ++moments_;
  poll_keys();
  ++looks_;
  while (next_script_item_ < settings_.keys.size() && settings_.keys[next_script_item_].look <= looks_) {
    const ScriptItem& item = settings_.keys[next_script_item_++];
    if (!item.scan_codes.empty()) latest_scan_code_ = item.scan_codes.back();
    console_.insert(console_.end(), item.console_codes.begin(), item.console_codes.end());
  }
}

bool Machine::key_waiting() {
  look_at_keyboard();
  return !console_.empty();
}

bool Machine::keys_can_arrive() const {
  return std::any_of(key_sources_.begin(), key_sources_.end(), [](const KeySource* k) { return k->takes_keys(); });
}

std::uint8_t Machine::read_key() {
  ++moments_;
  while (console_.empty()) {
    check_break();
    if (!keys_can_arrive()) {
      // Scripted keys arrive only at looks, and a wait is not one.
      fail("waiting for a key, but none can arrive without a window");
    }
    poll_keys();
    if (console_.empty()) host_.sleep_until(FramePacer::Clock::now() + kWaitSlice);
  }
  const std::uint8_t code = console_.front();
  console_.pop_front();
  return code;
}

CurrentMachine::CurrentMachine(Machine& machine) : previous_(g_current) { g_current = &machine; }

CurrentMachine::~CurrentMachine() { g_current = previous_; }

int run_on(Machine& machine, const std::function<int()>& main_function) {
  const CurrentMachine current(machine);
  int status = 0;
  for (;;) {
    try {
      status = main_function();
    } catch (const SwitchOff& off) {
      status = off.status;
    } catch (const Machine::GoingBack& back) {
      machine.start_over(back.frame);
      continue;
    }
    return machine.finish(status);
  }
}

Machine& current_machine() {
  if (!g_current) {
    std::fputs("pc: the program used the PC before switching it on (pc::run)\n", stderr);
    std::abort();
  }
  return *g_current;
}

}  // namespace pc
