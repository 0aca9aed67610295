#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "browser_keys.h"
#include "scancodes.h"

namespace {

// Through the usage ID the window's table gives the key its XT code.
TEST(BrowserKeys, EachCodeReachesTheSet1CodeOfItsKey) {
  struct Case {
    const char* code;
    std::uint8_t set1;
  };
  const Case cases[] = {
      {"KeyA", 0x1E},         {"KeyQ", 0x10},        {"KeyZ", 0x2C},       {"Digit1", 0x02},
      {"Digit0", 0x0B},       {"Escape", 0x01},      {"Enter", 0x1C},      {"Space", 0x39},
      {"Backspace", 0x0E},    {"Tab", 0x0F},         {"Backquote", 0x29},  {"Backslash", 0x2B},
      {"IntlBackslash", 0x56}, {"F1", 0x3B},         {"F10", 0x44},        {"F11", 0x57},
      {"F12", 0x58},          {"ArrowUp", 0x48},     {"ArrowLeft", 0x4B},  {"PageDown", 0x51},
      {"Numpad1", 0x4F},      {"Numpad9", 0x49},     {"Numpad0", 0x52},    {"NumpadEnter", 0x1C},
      {"ControlLeft", 0x1D},  {"ControlRight", 0x1D}, {"ShiftRight", 0x36}, {"AltLeft", 0x38},
      {"MetaLeft", 0x5B},     {"OSRight", 0x5C},     {"ContextMenu", 0x5D}, {"NumLock", 0x45},
  };
  for (const Case& c : cases) {
    const auto usage = pc::hid_usage_for_code(c.code);
    ASSERT_TRUE(usage) << c.code;
    EXPECT_EQ(pc::set1_code(*usage), c.set1) << c.code;
  }
}

TEST(BrowserKeys, NamesOutsideTheRunsOrUnknownGiveNothing) {
  for (const std::string code : {"", "Key", "Keya", "KeyAB", "Digit", "Digit10", "Digit01", "F0", "F13", "F01",
                                 "F1x", "Numpad10", "Fn", "Lang1", "escape", "Escape "}) {
    EXPECT_FALSE(pc::hid_usage_for_code(code)) << '"' << code << '"';
  }
}

}  // namespace
