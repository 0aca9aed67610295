// The emulated PC behind pc.h: frame memory, the colour table, the keyboard
// controller and the DOS console. It feeds a list of outputs (a window, file
// recorders, or none), polls its key sources, takes scripted keys and paces
// the frames, waiting through its host.
#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/captures.h"
#include "pc/core/colour_table.h"
#include "pc/core/frame_pacer.h"
#include "pc/core/hardware.h"
#include "pc/core/host.h"
#include "pc/core/input_log.h"
#include "pc/core/key_source.h"
#include "pc/core/output.h"
#include "pc/core/settings.h"
#include "pc/core/switch_off.h"

namespace pc {

// What a machine is switched on with.
struct Devices {
  // Shown every frame, in list order, and finished at the end in that order.
  std::vector<std::unique_ptr<Output>> outputs;
  // Polled for keys and the PC's own commands; each is one of `outputs` (a
  // window) or outlives the machine.
  std::vector<KeySource*> key_sources;
  // What the screenshot and capture commands ask for, if anything: shown
  // frames after every output, finished last.
  std::unique_ptr<Captures> captures;
  // Said, as the PC's own line, once the first frame has been shown: a word
  // about a run under way, which a program failing before it never shows.
  std::string under_way_notice;
  // Makes the program's picture anew from a file dropped on the window:
  // empty when it did, else why not, in one line. Unset, a drop is ignored.
  std::function<std::string(const std::string& file)> take_dropped;
  // What the outputs are told their frames are made of (its keys are the
  // machine's own to add); none: they are told nothing.
  std::optional<Recipe> recipe;
  // A recipe to run: its keys reach the program at their moments, and
  // nothing is shown before its start, which a window holds paused when
  // the recipe is a still's. VGA_FRAMES then counts from its start.
  std::optional<Recipe> replay;
};

class Machine {
 public:
  // The machine switches off by throwing SwitchOff (see switch_off.h) with
  // the exit status: 0 after the last frame of VGA_FRAMES or a closed
  // window, 1 on a failure it reports, 128 + the signal on a break (130 for
  // Ctrl-C, in the terminal or the window; 143 for SIGTERM).
  //
  // `break_signal`, when given, is a flag a signal handler sets to the
  // signal's number; the machine looks at it at each call and in its waits,
  // and switches off.
  Machine(std::string program, Settings settings, Devices devices = {}, Host& host = sleeping_host(),
          const volatile std::sig_atomic_t* break_signal = nullptr);
  // Finishes the outputs if finish() has not.
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // BIOS video service: AX = 0013h or 0003h; other values are ignored.
  void video_bios(std::uint16_t ax);
  void port_out(std::uint16_t port, std::uint8_t value);
  std::uint8_t port_in(std::uint16_t port);
  void block_copy(void* destination, const void* source, std::size_t count);
  bool key_waiting();
  std::uint8_t read_key();
  // The program's line for its user: said at once, and kept in the state
  // the outputs are told, for a window's title.
  void report(const std::string& line);
  // How long a note from the captures stays in that state, unless the next
  // one replaces it: long enough to read a path, short enough that the
  // usual title (how to end the program) comes back soon.
  static constexpr auto kNoteShown = std::chrono::seconds(5);

  // Finishes every output; returns `status`, or 1 when an output could not
  // complete its file (it says why in one line). Later calls do nothing.
  int finish(int status);

  std::uint8_t* frame_memory() { return frame_.data(); }
  const ColourTable& colours() const { return colours_; }
  long presents() const { return presents_; }
  long looks() const { return looks_; }
  bool output_open() const { return graphics_mode_; }
  bool paused() const { return paused_; }
  int speed_step() const { return speed_step_; }
  Look look() const { return look_; }
  // The file dropped whose picture the program is to start again on, when
  // the machine switched off for it; empty otherwise.
  const std::string& restart_on() const { return restart_on_; }

 private:
  friend int run_on(Machine& machine, const std::function<int()>& main_function);
  // Going back a frame unwinds the program, as switching off does, to
  // run_on, which runs it again from the start to `frame`.
  struct GoingBack {
    long frame;
  };
  // Puts the PC as it was switched on, to run the program again without
  // showing anything until its `frame`-th present, with the keys it had.
  void start_over(long frame);
  bool going_back() const { return going_to_.has_value(); }
  // The frame gone to is reached: the run is shown from here, paused where
  // a replayed still asks.
  void arrive();
  // A present on the way back: the keys of its moment, nothing shown.
  void pass_on_the_way_back();
  void step_back();
  void set_speed(int step);
  void present();
  // Hands the screen as it is now to every output through `call`.
  void send_frame(void (Output::*call)(const Frame&));
  void look_at_keyboard();
  // Polls the key sources and takes what they give, then holds while paused.
  void poll_keys();
  // The polls and the taking alone, for the hold to repeat.
  void gather_input();
  void take_input(const Input& input);
  void deliver(const std::vector<std::uint8_t>& scan_codes, const std::vector<std::uint8_t>& console_codes);
  // On the way back: the logged keys due by now, in place of the sources'
  // (which are still asked, now and then, for a closed window or a break).
  void replay_keys();
  // The keys of the recipe being run that are due by now.
  void feed_replay_keys();
  // The recipe of the frames from now on, told to every output.
  void tell_recipe();
  void take_dropped(const std::string& file);
  void hold_while_paused();
  void tell_state();
  // The captures' note, shown for kNoteShown; and its end, looked for at
  // each poll of the keys (paused too).
  void show_note(const std::string& line);
  void expire_note();
  void check_break();
  void wait_until(FramePacer::Clock::time_point due);
  [[noreturn]] void fail(const std::string& message);
  void say(const std::string& line) const;
  bool keys_can_arrive() const;

  std::string program_;
  Settings settings_;
  std::vector<std::unique_ptr<Output>> outputs_;  // the captures last, when given
  std::vector<KeySource*> key_sources_;
  Captures* captures_;  // among outputs_, or null
  std::string under_way_notice_;
  std::function<std::string(const std::string&)> take_dropped_;
  std::string restart_on_;
  std::optional<Recipe> recipe_;
  std::optional<Recipe> replay_;
  Host& host_;
  const volatile std::sig_atomic_t* break_signal_;
  MachineState told_;  // the state the outputs were last told

  std::array<std::uint8_t, kFrameBytes> frame_{};
  ColourTable colours_;
  std::uint8_t latest_scan_code_ = 0;
  std::deque<std::uint8_t> console_;
  std::size_t next_script_item_ = 0;

  bool graphics_mode_ = false;
  bool paused_ = false;
  // Steps asked for while paused: the program runs to its next present, and on.
  int steps_ = 0;
  int speed_step_ = 0;
  Look look_ = Look::sharp;
  bool finished_ = false;
  std::string report_;
  std::string note_;
  FramePacer::Clock::time_point note_until_;
  long presents_ = 0;
  long looks_ = 0;
  // The program's calls that can see the keyboard, for the input log.
  long moments_ = 0;
  InputLog log_;
  // The present a run from the start is going back to.
  std::optional<long> going_to_;
  // The last frame the outputs were shown for the first time.
  long shown_up_to_ = 0;
  // Whether the outputs were told of the mode set: a replay from a later
  // frame tells them at its first frame shown.
  bool outputs_in_graphics_ = false;
  std::size_t next_replay_key_ = 0;
  bool pause_at_start_ = false;
  FramePacer pacer_;
};

// Makes a machine the one that pc.h's calls reach, for as long as this
// lives; the one before comes back after.
class CurrentMachine {
 public:
  explicit CurrentMachine(Machine& machine);
  ~CurrentMachine();
  CurrentMachine(const CurrentMachine&) = delete;
  CurrentMachine& operator=(const CurrentMachine&) = delete;

 private:
  Machine* previous_;
};

// Runs a program's main function with `machine` as the current one, until
// it returns or the machine switches off; then finishes the outputs and
// returns the exit status.
int run_on(Machine& machine, const std::function<int()>& main_function);

// The machine pc.h's calls reach. Calling pc.h with none switched on is a
// mistake in the program: it says so and aborts.
Machine& current_machine();

}  // namespace pc
