/*
 * Turns the browser's physical key codes into USB HID usage IDs and feeds key events to the
 * emulated keyboard. A code is tried first against the regular runs, where arithmetic gives the
 * usage, then against a table of the remaining names. A code found in neither ends the work before
 * the caller's KeyEvents or Input is touched.
 */
#include "pc/web/browser_keys.h"

#include <array>

#include "pc/core/hid_usages.h"
#include "pc/core/key_events.h"

namespace pc {

namespace {

// The array's count below must equal its entries: a spare one would have an empty code and match
// an empty string.
struct NamedUsage {
  std::string_view code;
  int usage;
};

// The keys outside the letter, digit, function-key and keypad-digit runs.
constexpr std::array<NamedUsage, 50> kNamedKeys = {{
    {"Enter", hid::kReturn}, {"Escape", hid::kEscape}, {"Backspace", hid::kBackspace},
    {"Tab", hid::kTab}, {"Space", hid::kSpace}, {"Minus", hid::kMinus},
    {"Equal", hid::kEquals}, {"BracketLeft", hid::kLeftBracket}, {"BracketRight", hid::kRightBracket},
    {"Backslash", hid::kBackslash}, {"Semicolon", hid::kSemicolon}, {"Quote", hid::kApostrophe},
    {"Backquote", hid::kGrave}, {"Comma", hid::kComma}, {"Period", hid::kPeriod},
    {"Slash", hid::kSlash}, {"CapsLock", hid::kCapsLock}, {"PrintScreen", hid::kPrintScreen},
    {"ScrollLock", hid::kScrollLock}, {"Pause", hid::kPause}, {"Insert", hid::kInsert},
    {"Home", hid::kHome}, {"PageUp", hid::kPageUp}, {"Delete", hid::kDelete},
    {"End", hid::kEnd}, {"PageDown", hid::kPageDown}, {"ArrowRight", hid::kRight},
    {"ArrowLeft", hid::kLeft}, {"ArrowDown", hid::kDown}, {"ArrowUp", hid::kUp},
    {"NumLock", hid::kNumLock}, {"NumpadDivide", hid::kKeypadDivide}, {"NumpadMultiply", hid::kKeypadMultiply},
    {"NumpadSubtract", hid::kKeypadMinus}, {"NumpadAdd", hid::kKeypadPlus}, {"NumpadEnter", hid::kKeypadEnter},
    {"Numpad0", hid::kKeypad0}, {"NumpadDecimal", hid::kKeypadPeriod}, {"IntlBackslash", hid::kNonUsBackslash},
    {"ContextMenu", hid::kApplication}, {"ControlLeft", hid::kLeftCtrl}, {"ShiftLeft", hid::kLeftShift},
    {"AltLeft", hid::kLeftAlt}, {"MetaLeft", hid::kLeftGui}, {"ControlRight", hid::kRightCtrl},
    {"ShiftRight", hid::kRightShift}, {"AltRight", hid::kRightAlt}, {"MetaRight", hid::kRightGui},
    // Older browsers' names for the Meta keys.
    {"OSLeft", hid::kLeftGui}, {"OSRight", hid::kRightGui},
}};

// "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F12", "Numpad1".."Numpad9":
// the prefix, then one letter or a number within the run.
std::optional<int> usage_in_run(std::string_view code) {
  auto number_after = [&](std::string_view prefix, int low, int high) -> std::optional<int> {
    if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
    int n = 0;
    for (const char c : code.substr(prefix.size())) {
      // Testing n before the next digit is added keeps long input from overflowing it: "F1234"
      // stops at the 4, when n is 123.
      if (c < '0' || c > '9' || n > high) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // A lone 0 passes for "Digit0", but "F01" is refused. "Numpad0" is below its run's low of 1
    // and is left to the table.
    if (n < low || n > high || (code[prefix.size()] == '0' && code.size() > prefix.size() + 1)) {
      return std::nullopt;
    }
    return n;
  };
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return hid::kA + (code[3] - 'A');
  }
  // HID puts the digit 0 after 9, so it needs its own case; "Digit7" gives kDigit1 + 6.
  if (const auto d = number_after("Digit", 0, 9)) return *d == 0 ? hid::kDigit0 : hid::kDigit1 + (*d - 1);
  if (const auto f = number_after("F", 1, 12)) return hid::kF1 + (*f - 1);
  if (const auto k = number_after("Numpad", 1, 9)) return hid::kKeypad1 + (*k - 1);
  return std::nullopt;
}

}  // namespace

std::optional<int> hid_usage_for_code(std::string_view code) {
  if (const auto usage = usage_in_run(code)) return usage;
  for (const NamedUsage& key : kNamedKeys) {
    if (key.code == code) return key.usage;
  }
  return std::nullopt;
}

// Takes no KeyEvents or Input, so the page can ask about a keydown without pressing the key.
std::optional<PcKey> pc_key_for_code(std::string_view code, KeyModifiers mods) {
  const auto usage = hid_usage_for_code(code);
  if (!usage) return std::nullopt;
  return pc_key(*usage, mods);
}

void take_key_event(const BrowserKeyEvent& event, KeyEvents& keys, Input& input) {
  const auto usage = hid_usage_for_code(event.code);
  if (!usage) return;
  if (!event.down) {
    keys.release(*usage, input);
    return;
  }
  const KeyPress press = keys.press(*usage, event.repeat, event.layout, event.mods, input);
  // A break or one of the PC's own keys is used up here and types no character as well.
  if (press.is_break || press.pc_key) return;
  // The text, as the window's text input gives it: none under Ctrl (those
  // keys gave their control codes above) unless Alt is held too, which is
  // AltGr on some systems.
  const char32_t text = event.text;
  // A text of 0, for a key that types nothing, falls below 0x20 and is dropped with the control
  // characters.
  if (text >= 0x20 && text != 0x7F && (!event.mods.ctrl || event.mods.alt)) KeyEvents::type(text, input);
}

}  // namespace pc
