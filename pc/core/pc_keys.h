// The keys the emulated PC keeps for itself, as an emulator's user expects
// them: they work the PC, and the program never sees them (neither the
// press, its release, nor a console code).
#pragma once

#include <optional>

#include "pc/core/key_source.h"
#include "pc/core/scancodes.h"

namespace pc {

enum class PcKey {
  fullscreen,  // Alt+Enter, F11: desktop fullscreen on or off
  pause,       // Pause, Alt+Pause: freeze the PC, again to go on
  screenshot,  // Ctrl+F5: the frame as a PNG
  capture,     // Ctrl+Shift+F5 (or Ctrl+Alt+F5): GIF capture on or off
  slower,      // Ctrl+F11: half the speed, down to 1/8
  faster,      // Ctrl+F12: twice the speed, up to 8
  look,        // Ctrl+F8: the next look (sharp, pixel, crt)
  replay,      // Ctrl+F9: the last seconds as a capture
};

// While the PC is paused, where no key reaches the program, the key that
// types `.` shows the next frame and the one that types `,` the one before
// (the PC runs again from the start to it). The command for a press of a
// key whose unshifted character is `layout_char`, if any; the press is the
// program's all the same, and goes nowhere while paused.
std::optional<Command> paused_command(char32_t layout_char, KeyModifiers mods);

// The PC's own key a press at a key position (a USB HID usage, as SDL's
// scancodes are) makes, if any.
// Ctrl+Pause is Ctrl-Break, which stays a break.
std::optional<PcKey> pc_key(int usage, KeyModifiers mods);

}  // namespace pc
