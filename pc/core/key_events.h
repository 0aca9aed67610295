// The PC's rules for key events, written once for every front end (the SDL
// window, a web page's key events): which presses the PC keeps for itself,
// the scan codes of a press and of a release, the DOS console codes, and
// Ctrl-C / Ctrl-Break as a break. Keys are named by their position, a USB
// HID usage (hid_usages.h), and by the character the layout gives them
// unshifted.
#pragma once

#include <optional>
#include <vector>

#include "pc/core/key_source.h"
#include "pc/core/pc_keys.h"
#include "pc/core/scancodes.h"

namespace pc {

// What a press turned out to be.
struct KeyPress {
  // One of the PC's own keys: the program saw nothing of it. Pause,
  // screenshot and capture are appended as commands; fullscreen is the
  // front end's to do.
  std::optional<PcKey> pc_key;
  // Ctrl-C or Ctrl-Break: the program gets the scan code and a break, and
  // no text.
  bool is_break = false;
};

class KeyEvents {
 public:
  // With `keeps_pc_keys` the PC keeps its own keys (pc_keys.h) from the
  // program; a front end that cannot offer them passes false, and every key
  // is the program's.
  explicit KeyEvents(bool keeps_pc_keys) : keeps_pc_keys_(keeps_pc_keys) {}

  // A press, or with `repeat` a held key's repeat: a PC key works once and
  // stays the PC's until released; any other key gives its make code (a
  // held one repeats it, as a typematic keyboard does), then a break or its
  // console codes.
  KeyPress press(int usage, bool repeat, char32_t layout_char, KeyModifiers mods, Input& input);
  // A release: the break code, unless the key was the PC's.
  void release(int usage, Input& input);
  // Text the layout typed, one character: its console code, if code page
  // 437 has it.
  static void type(char32_t c, Input& input);

 private:
  bool keeps_pc_keys_;
  std::vector<int> taken_;  // keys the PC took: their releases are not delivered either
};

}  // namespace pc
