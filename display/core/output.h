// The one interface between the emulated PC and whatever shows, records or
// feeds it: a window, a file recorder, a browser canvas. The machine holds a
// list of outputs and hands each the same frames, so a run without a window
// is the same run, frame for frame.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "display/core/colour_table.h"
#include "display/core/hardware.h"

namespace pc {

// The screen at one moment: frame memory seen through the colour table.
struct Frame {
  const std::array<std::uint8_t, kFrameBytes>& pixels;  // palette indices, pixel (x, y) at y * 320 + x
  const std::array<Rgb8, 256>& colours;                 // the colour table, shown at 8 bits
  long number;                                          // presents so far: 1 for the first frame
};

// Requests to the PC itself, from keys the program never sees.
enum class Command { toggle_pause, screenshot, toggle_capture };

// What one poll gathered, appended in arrival order.
struct Input {
  // Keyboard controller bytes: a press gives the key's set 1 code, its
  // release the code + 80h.
  std::vector<std::uint8_t> scan_codes;
  // DOS console codes, one per key; a key without a character code gives
  // two entries, 0 and its scan code.
  std::vector<std::uint8_t> console_codes;
  std::vector<Command> commands;
  // The window was closed.
  bool quit = false;
  // Ctrl-C or Ctrl-Break: a break, as from the terminal.
  bool interrupt = false;
};

// What the PC is doing, for a title bar.
struct MachineState {
  bool paused = false;
  bool capturing = false;
};

// An output that cannot go on (a file that cannot be written, a window that
// cannot open) throws this; the machine ends the run with its message.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Output {
 public:
  virtual ~Output() = default;

  // Mode 13h was set (`cleared` is the blank screen it leaves), or the
  // 80x25 text mode, where the terminal is the screen again.
  virtual void enter_graphics(const Frame& /*cleared*/) {}
  virtual void enter_text() {}
  // Each present, in order.
  virtual void show(const Frame& frame) = 0;
  // Takes what has happened since the last poll; only interactive outputs
  // have anything to give.
  virtual void poll(Input& /*input*/) {}
  // True while keys can arrive through this output.
  virtual bool takes_keys() const { return false; }
  virtual void state_changed(const MachineState& /*state*/) {}
  // The end of the run: files are completed, windows closed. Called once;
  // an output destroyed without it leaves nothing half-made behind.
  virtual void finish() {}
};

}  // namespace pc
