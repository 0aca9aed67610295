// Where the emulated PC's keys come from: a window, a web page's key
// events. The machine polls its key sources at every look at the keyboard
// and while it waits; scripted keys (key_script.h) need none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Requests to the PC itself, from keys the program never sees (a step and
// a step back only while paused, where no key reaches the program).
enum class Command { toggle_pause, screenshot, toggle_capture, step, step_back, slower, faster, cycle_look, save_replay };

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
  // Files dropped on the window, by their paths.
  std::vector<std::string> dropped_files;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Takes what has happened since the last poll.
  virtual void poll(Input& input) = 0;
  // True while keys can arrive through this source.
  virtual bool takes_keys() const = 0;
};

}  // namespace pc
