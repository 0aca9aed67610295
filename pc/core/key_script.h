// Scripted keys (VGA_KEYS): comma-separated N:ACTION:KEY items whose key
// events reach the keyboard just before the program's N-th look at it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What one item does to the keyboard.
struct ScriptItem {
  long look = 0;                              // the look it comes before, from 1
  std::vector<std::uint8_t> scan_codes;       // keyboard controller bytes, in order
  std::vector<std::uint8_t> console_codes;    // DOS console codes, in order
};

// Parses a script; items keep the order written. A malformed item throws
// Failure, saying which item and why.
//   press:KEY    the key's make code; its console code(s), if any
//   release:KEY  the key's break code (make + 80h)
//   type:KEY     press and release of the named key, or, where KEY is not a
//                key name, of each letter or digit of it in turn; an
//                upper-case letter types that character on the console
std::vector<ScriptItem> parse_key_script(std::string_view script);

}  // namespace pc
