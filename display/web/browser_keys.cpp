/*
 * Turns a browser's key-position name into a keyboard usage number in two stages. Names in a run
 * are computed from their prefix and the letter or number after it; whatever that stage declines
 * is looked up by exact, case-sensitive match in a table. Nothing is kept between calls, and a
 * name neither stage knows gives nullopt.
 */
#include "browser_keys.h"

#include <array>

namespace pc {

namespace {

struct NamedUsage {
  std::string_view code;
  int usage;
};

// The keys outside the letter, digit and function-key runs, in usage order.
constexpr std::array<NamedUsage, 50> kNamedKeys = {{
    {"Enter", 0x28},          {"Escape", 0x29},        {"Backspace", 0x2A},      {"Tab", 0x2B},
    {"Space", 0x2C},          {"Minus", 0x2D},         {"Equal", 0x2E},          {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},   {"Backslash", 0x31},     {"Semicolon", 0x33},      {"Quote", 0x34},
    {"Backquote", 0x35},      {"Comma", 0x36},         {"Period", 0x37},         {"Slash", 0x38},
    {"CapsLock", 0x39},       {"PrintScreen", 0x46},   {"ScrollLock", 0x47},     {"Pause", 0x48},
    {"Insert", 0x49},         {"Home", 0x4A},          {"PageUp", 0x4B},         {"Delete", 0x4C},
    {"End", 0x4D},            {"PageDown", 0x4E},      {"ArrowRight", 0x4F},     {"ArrowLeft", 0x50},
    {"ArrowDown", 0x51},      {"ArrowUp", 0x52},       {"NumLock", 0x53},        {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55}, {"NumpadSubtract", 0x56}, {"NumpadAdd", 0x57},     {"NumpadEnter", 0x58},
    {"Numpad0", 0x62},        {"NumpadDecimal", 0x63}, {"IntlBackslash", 0x64},  {"ContextMenu", 0x65},
    {"ControlLeft", 0xE0},    {"ShiftLeft", 0xE1},     {"AltLeft", 0xE2},        {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4},   {"ShiftRight", 0xE5},    {"AltRight", 0xE6},       {"MetaRight", 0xE7},
    {"OSLeft", 0xE3},         {"OSRight", 0xE7},  // older browsers' names for the Meta keys
}};

// "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F12", "Numpad1".."Numpad9":
// the prefix, then one letter or a number within the run.
std::optional<int> usage_in_run(std::string_view code) {
  auto number_after = [&](std::string_view prefix, int low, int high) -> std::optional<int> {
    if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
    int n = 0;
    for (const char c : code.substr(prefix.size())) {
      // Testing n before it grows keeps a long digit string from overflowing: with high 12, "F999"
      // stops at the third 9, when n is already 99.
      if (c < '0' || c > '9' || n > high) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // A leading zero is refused, so "F05" is not F5, but the lone 0 of "Digit0" passes.
    if (n < low || n > high || (code[prefix.size()] == '0' && code.size() > prefix.size() + 1)) {
      return std::nullopt;
    }
    return n;
  };
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return 0x04 + (code[3] - 'A');
  }
  // The 0 key comes after 9 in usage order, so it needs its own case: "Digit9" gives 1Eh + 8 =
  // 26h, "Digit0" 27h.
  if (const auto d = number_after("Digit", 0, 9)) return *d == 0 ? 0x27 : 0x1E + (*d - 1);
  if (const auto f = number_after("F", 1, 12)) return 0x3A + (*f - 1);
  // "Numpad0" is below the low bound and falls through to the table, which has it at 62h.
  if (const auto k = number_after("Numpad", 1, 9)) return 0x59 + (*k - 1);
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

}  // namespace pc
