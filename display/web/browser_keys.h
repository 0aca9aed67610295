// The browser's names for physical keys (KeyboardEvent.code) as USB HID
// usage IDs (keyboard page), the numbering the emulated keyboard's tables
// are keyed by.
#pragma once

#include <optional>
#include <string_view>

namespace pc {

// The usage ID of the key at a KeyboardEvent.code position ("KeyA" 04h,
// "Escape" 29h, "ArrowUp" 52h, ...); nothing for a code the PC keyboard
// has no key for.
std::optional<int> hid_usage_for_code(std::string_view code);

}  // namespace pc
