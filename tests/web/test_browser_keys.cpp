/*
 * Checks how a browser's key names and events become what a program on the PC receives. Two tests
 * cover the names alone: those that must lead to a set 1 code, and those that must give nothing.
 * The other two send whole events through take_key_event into a pc::Input and compare what it
 * collected. The first of these starts each event with new key state, while the second carries one
 * state through its whole list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/web/browser_keys.h"
#include "pc/core/scancodes.h"

namespace {

// Through the usage ID the window's table gives the key its XT code.
TEST(BrowserKeys, EachCodeReachesTheSet1CodeOfItsKey) {
  struct Case {
    const char* code;
    std::uint8_t set1;
  };
  // The codes are bare, without the E0h prefix that tells some keys apart, so both Control keys
  // share 1Dh and both Enter keys share 1Ch.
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
    // Ends the test for an unknown name, because the next line dereferences usage.
    ASSERT_TRUE(usage) << c.code;
    EXPECT_EQ(pc::set1_code(*usage), c.set1) << c.code;
  }
}

TEST(BrowserKeys, NamesOutsideTheRunsOrUnknownGiveNothing) {
  // Mostly near misses of valid names: wrong case, missing or extra characters, leading zeros, and
  // numbers just outside a run, such as F0 and F13.
  for (const std::string code : {"", "Key", "Keya", "KeyAB", "Digit", "Digit10", "Digit01", "F0", "F13", "F01",
                                 "F1x", "Numpad10", "Fn", "Lang1", "escape", "Escape "}) {
    EXPECT_FALSE(pc::hid_usage_for_code(code)) << '"' << code << '"';
  }
}

using Bytes = std::vector<std::uint8_t>;

// What the PC gets from each event: the page reports the typed and the
// unshifted character, and the modifiers.
TEST(BrowserKeys, EventsGiveScanCodesConsoleCodesAndBreaks) {
  // The three flags are Control, Alt and Num Lock. AltGr arrives as Control with Alt, yet must
  // still give the typed '@' below and not a control code.
  constexpr pc::KeyModifiers kNone{}, kCtrl{true, false, false}, kAltGr{true, true, false};
  constexpr pc::KeyModifiers kNumLock{false, false, true};
  struct Case {
    pc::BrowserKeyEvent event;
    Bytes scan_codes;
    Bytes console_codes;
    bool interrupt;
  };
  // A release is the press code with bit 7 set, so 10h becomes 90h, and it adds no console code.
  // Keys without a character give 0 and then their scan code, as F1 gives 0, 3Bh. Ctrl+A gives
  // console code 1, but Ctrl+C raises the interrupt and leaves the console empty.
  const Case cases[] = {
      {{"KeyQ", true, U'q', U'q', kNone}, {0x10}, {'q'}, false},
      {{"KeyQ", true, U'Q', U'q', kNone}, {0x10}, {'Q'}, false},  // Shift shows in the text alone
      {{"KeyQ", false, U'q', U'q', kNone}, {0x90}, {}, false},
      {{"KeyA", true, U'a', U'a', kCtrl}, {0x1E}, {1}, false},
      {{"KeyQ", true, U'@', U'@', kAltGr}, {0x10}, {'@'}, false},
      {{"KeyE", true, U'\u00E9', U'\u00E9', kNone}, {0x12}, {0x82}, false},  // é in code page 437
      {{"Escape", true, 0, 0, kNone}, {0x01}, {27}, false},
      {{"Escape", false, 0, 0, kNone}, {0x81}, {}, false},
      {{"Enter", true, 0, 0, kNone}, {0x1C}, {13}, false},
      {{"Space", true, U' ', U' ', kNone}, {0x39}, {' '}, false},
      {{"F1", true, 0, 0, kNone}, {0x3B}, {0, 0x3B}, false},
      {{"ArrowUp", true, 0, 0, kNone}, {0x48}, {0, 0x48}, false},
      {{"Numpad7", true, U'7', U'7', kNumLock}, {0x47}, {'7'}, false},
      {{"Numpad7", true, 0, 0, kNone}, {0x47}, {0, 0x47}, false},
      {{"KeyC", true, U'c', U'c', kCtrl}, {0x2E}, {}, true},
      {{"Lang1", true, 0, 0, kNone}, {}, {}, false},
  };
  for (const Case& c : cases) {
    pc::Input input;
    // New for each case, so no key stays held from the one before; the release cases therefore
    // arrive without a press.
    pc::KeyEvents keys(true);
    pc::take_key_event(c.event, keys, input);
    const std::string what = std::string(c.event.code) + (c.event.down ? " down" : " up");
    EXPECT_EQ(input.scan_codes, c.scan_codes) << what;
    EXPECT_EQ(input.console_codes, c.console_codes) << what;
    EXPECT_EQ(input.interrupt, c.interrupt) << what;
  }
}

// The PC's own keys work the PC through one set of key events: the program
// sees neither the press nor its release, a held key works once, and
// fullscreen is left to the page.
TEST(BrowserKeys, ThePcsOwnKeysGiveCommandsAndNothingElse) {
  constexpr pc::KeyModifiers kNone{}, kCtrl{true, false, false}, kCtrlAlt{true, true, false};
  using pc::Command;
  struct Case {
    pc::BrowserKeyEvent event;
    std::vector<Command> commands;
  };
  // The rows form one sequence, so their order matters. The F5 releases carry no modifiers, as
  // when Control is let go first, and must still stay hidden from the program.
  const Case cases[] = {
      {{"Pause", true, 0, 0, kNone}, {Command::toggle_pause}},
      {{"Pause", true, 0, 0, kNone, true}, {}},  // held: once
      {{"Pause", false, 0, 0, kNone}, {}},
      {{"F5", true, 0, 0, kCtrl}, {Command::screenshot}},
      {{"F5", false, 0, 0, kNone}, {}},
      {{"F5", true, 0, 0, kCtrlAlt}, {Command::toggle_capture}},
      {{"F5", false, 0, 0, kNone}, {}},
      {{"F11", true, 0, 0, kNone}, {}},
      {{"F11", false, 0, 0, kNone}, {}},
  };
  // Shared by the whole list, so that a repeat or a release is judged with the press before it.
  // Input is new each time and shows one event's effect alone.
  pc::KeyEvents keys(true);
  for (const Case& c : cases) {
    pc::Input input;
    pc::take_key_event(c.event, keys, input);
    const std::string what = std::string(c.event.code) + (c.event.down ? " down" : " up");
    EXPECT_EQ(input.commands, c.commands) << what;
    EXPECT_TRUE(input.scan_codes.empty() && input.console_codes.empty()) << what;
  }
  // Fullscreen gives no command above but is still recognised as a PC key, both for F11 and for
  // Alt+Enter.
  EXPECT_EQ(pc::pc_key_for_code("F11", kNone), pc::PcKey::fullscreen);
  EXPECT_EQ(pc::pc_key_for_code("Enter", {false, true, false}), pc::PcKey::fullscreen);
  EXPECT_FALSE(pc::pc_key_for_code("F5", kNone));
  EXPECT_FALSE(pc::pc_key_for_code("Lang1", kNone));
}

}  // namespace
