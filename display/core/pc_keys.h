// The keys the emulated PC keeps for itself, as an emulator's user expects
// them: they work the PC, and the program never sees them (neither the
// press, its release, nor a console code).
#pragma once

#include <optional>

#include "display/core/scancodes.h"

namespace pc {

enum class PcKey {
  fullscreen,  // Alt+Enter, F11: desktop fullscreen on or off
  pause,       // Pause, Alt+Pause: freeze the PC, again to go on
  screenshot,  // Ctrl+F5: the frame as a PNG
  capture,     // Ctrl+Shift+F5 (or Ctrl+Alt+F5): GIF capture on or off
  replay,      // Ctrl+F9: the last seconds as a capture
};

// The PC's own key a press at a key position (a USB HID usage, as SDL's
// scancodes are) makes, if any.
// Ctrl+Pause is Ctrl-Break, which stays a break.
std::optional<PcKey> pc_key(int usage, KeyModifiers mods);

}  // namespace pc
