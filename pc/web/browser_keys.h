// Key events of a web page as the emulated keyboard sees them: the
// browser's names for physical keys (KeyboardEvent.code) as USB HID usage
// IDs, the numbering the shared key maps are keyed by, and each event as
// set 1 scan codes and DOS console codes.
#pragma once

#include <optional>
#include <string_view>

#include "pc/core/key_events.h"
#include "pc/core/key_source.h"
#include "pc/core/pc_keys.h"
#include "pc/core/scancodes.h"

namespace pc {

// The usage ID of the key at a KeyboardEvent.code position ("KeyA" 04h,
// "Escape" 29h, "ArrowUp" 52h, ...); nothing for a code the PC keyboard
// has no key for.
std::optional<int> hid_usage_for_code(std::string_view code);

// One keydown or keyup as the page saw it.
struct BrowserKeyEvent {
  std::string_view code;   // KeyboardEvent.code
  bool down = false;
  char32_t text = 0;       // the character it types (KeyboardEvent.key); 0 for none
  char32_t layout = 0;     // the same unshifted, the layout's character for the key maps
  KeyModifiers mods;
  bool repeat = false;     // a held key's repeated keydown
};

// Appends what the event gives the PC through `keys`, the PC's key rules, as
// the window does for its events: a PC key's command (fullscreen is the
// page's own to do, within the key's event), or the make code (repeated
// while held) or break code, the console codes of the press, its text, or a
// break for Ctrl-C and Ctrl-Break.
void take_key_event(const BrowserKeyEvent& event, KeyEvents& keys, Input& input);

// The PC's own key a keydown at `code` is, if any.
std::optional<PcKey> pc_key_for_code(std::string_view code, KeyModifiers mods);

}  // namespace pc
