// Key maps of the emulated keyboard: the XT set 1 code each physical key
// sends to the keyboard controller, the DOS console codes of keys that type
// no text, and the key names the key scripts use. Keys are named by their
// USB HID usage ID (hid_usages.h), the same number as SDL's scancode, and by
// the character the layout gives them unshifted (Unicode; 0 for keys that
// type none), so that every front end shares these maps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

// The set 1 make code of the key at a usage's position. Keys whose
// real code carries an E0 prefix (arrows, the navigation cluster, right Ctrl
// and Alt, keypad Enter and /) give the byte after the prefix, the one port
// 60h shows last. Keys the XT keyboard has no code for give nothing.
std::optional<std::uint8_t> set1_code(int usage);

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool num_lock = false;
  bool shift = false;
};

// True for Ctrl-C and Ctrl-Break, which DOS keeps for itself: they stop the
// program rather than reach it as keys. `layout_char` follows the layout, so
// Ctrl-C is wherever the layout puts C.
bool is_break_key(int usage, char32_t layout_char, KeyModifiers mods);

// Appends the DOS console codes of a key press that the window's text input
// does not deliver: Esc 27, Enter 13, Backspace 8, Tab 9, Ctrl with a letter
// 1..26, and 0 followed by the BIOS scan code for keys without a character
// code (function keys, arrows, the navigation cluster, and the keypad's
// digits while Num Lock is off). Keys that type text append nothing here, so
// no key is counted by both routes.
void append_keydown_console_codes(int usage, char32_t layout_char, KeyModifiers mods,
                                  std::vector<std::uint8_t>& out);

// The set 1 make code of a key named in a key script: esc, a..z, 0..9,
// space, enter, backspace, tab, f1..f12, up, down, left, right.
std::optional<std::uint8_t> set1_code_for_name(std::string_view name);

// The DOS console codes that named key gives when pressed alone (no Shift):
// its character code, or 0 followed by the BIOS scan code for keys without
// one. Empty for an unknown name.
std::vector<std::uint8_t> console_codes_for_name(std::string_view name);

}  // namespace pc
