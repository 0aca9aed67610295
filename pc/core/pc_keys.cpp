/*
 * Decides which presses the emulated PC answers itself, from the key, its modifiers or its layout
 * character alone. No state is kept, and an empty result means the press is no command of the
 * PC's.
 */
#include "pc/core/pc_keys.h"

#include "pc/core/hid_usages.h"

namespace pc {

std::optional<PcKey> pc_key(int usage, KeyModifiers mods) {
  switch (usage) {
    // F11 is taken with or without Ctrl, while F12 without Ctrl gives nothing.
    case hid::kF11: return mods.ctrl ? PcKey::slower : PcKey::fullscreen;
    case hid::kF12:
      if (mods.ctrl) return PcKey::faster;
      break;
    case hid::kF8:
      if (mods.ctrl) return PcKey::look;
      break;
    case hid::kReturn:
    case hid::kKeypadEnter:
      if (mods.alt && !mods.ctrl) return PcKey::fullscreen;
      break;
    case hid::kPause:
      if (!mods.ctrl) return PcKey::pause;
      break;
    case hid::kF5:
      // Ctrl+Alt+F5 is kept for where it arrives: an X server's standard
      // key map and Wayland compositors take Ctrl+Alt+F1..F12 themselves.
      if (mods.ctrl) return mods.shift || mods.alt ? PcKey::capture : PcKey::screenshot;
      break;
    case hid::kF9:
      if (mods.ctrl && !mods.alt) return PcKey::replay;
      break;
    default: break;
  }
  return std::nullopt;
}

std::optional<Command> paused_command(char32_t layout_char, KeyModifiers mods) {
  // Shift is not tested, so Shift with the `.` key still steps.
  if (mods.ctrl || mods.alt) return std::nullopt;
  if (layout_char == U'.') return Command::step;
  if (layout_char == U',') return Command::step_back;
  return std::nullopt;
}

}  // namespace pc
