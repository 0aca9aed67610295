// The keys the PC keeps for itself, and the ones it leaves to the program,
// as every front end's key events meet them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/core/hid_usages.h"
#include "pc/core/key_events.h"
#include "pc/core/pc_keys.h"

namespace {

using pc::PcKey;

// The table sets near misses beside the combinations that are taken, so a rule that grows too wide
// fails here: Alt+Enter is fullscreen, but Enter alone and Ctrl+Alt+Enter give nullopt and stay
// with the program.
TEST(PcKeys, OnlyTheirOwnCombinationsAreTaken) {
  struct Case {
    int scancode;
    bool ctrl, alt, shift;
    std::optional<PcKey> expected;
  };
  // Ctrl decides whether F5 is taken at all; with it, Alt, Shift or both turn the screenshot into
  // a capture. F9 is stricter: Ctrl+Shift still replays, but Ctrl+Alt does not.
  const Case cases[] = {
      {pc::hid::kF11, false, false, false, PcKey::fullscreen},
      {pc::hid::kReturn, false, true, false, PcKey::fullscreen},
      {pc::hid::kKeypadEnter, false, true, false, PcKey::fullscreen},
      {pc::hid::kReturn, false, false, false, std::nullopt},
      {pc::hid::kReturn, true, true, false, std::nullopt},
      {pc::hid::kPause, false, false, false, PcKey::pause},
      {pc::hid::kPause, false, true, false, PcKey::pause},
      {pc::hid::kPause, true, false, false, std::nullopt},  // Ctrl-Break stays a break
      {pc::hid::kF5, true, false, false, PcKey::screenshot},
      {pc::hid::kF5, true, true, false, PcKey::capture},
      {pc::hid::kF5, true, false, true, PcKey::capture},
      {pc::hid::kF5, true, true, true, PcKey::capture},
      {pc::hid::kF5, false, false, true, std::nullopt},
      {pc::hid::kF5, false, false, false, std::nullopt},
      {pc::hid::kF5, false, true, false, std::nullopt},
      {pc::hid::kF9, true, false, false, PcKey::replay},
      {pc::hid::kF9, true, false, true, PcKey::replay},
      {pc::hid::kF9, true, true, false, std::nullopt},  // Ctrl+Alt+F9 is the console switch's
      {pc::hid::kF9, false, false, false, std::nullopt},
      {pc::hid::kF10, false, false, false, std::nullopt},
      {pc::hid::kF11, true, false, false, PcKey::slower},
      {pc::hid::kF12, true, false, false, PcKey::faster},
      {pc::hid::kF12, false, false, false, std::nullopt},
      {pc::hid::kF8, true, false, false, PcKey::look},
      {pc::hid::kF8, false, false, false, std::nullopt},
      {pc::hid::kF8, false, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Shift is the fourth member of the modifiers, not the third. The literal false fills the
    // third, and leaving it out would put c.shift in the wrong member.
    EXPECT_EQ(pc::pc_key(c.scancode, {c.ctrl, c.alt, false, c.shift}), c.expected)
        << "scancode " << c.scancode << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "") << (c.shift ? " shift" : "");
  }
}

// A step and a step back are asked for by what the key types, and the key
// stays the program's: the machine takes the one only while paused, the
// other only while it runs.
TEST(KeyEvents, PeriodAndCommaAskForAStepAndAStepBackAndStayThePrograms) {
  // `usage` is the key's place on the keyboard and `layout` the character it types there. They are
  // kept apart because the command follows the character: kComma typing ',' steps back, while
  // kComma typing ';' asks for nothing.
  struct Case {
    int usage;
    char32_t layout;
    pc::KeyModifiers mods;
    std::vector<pc::Command> commands;
  };
  const Case cases[] = {
      {pc::hid::kPeriod, U'.', {}, {pc::Command::step}},
      {pc::hid::kComma, U',', {}, {pc::Command::step_back}},
      {pc::hid::kComma, U';', {}, {}},                              // a layout whose key there types ';'
      {pc::hid::kPeriod, U'.', {true, false, false}, {}},           // Ctrl+.
      {pc::hid::kPeriod, U'.', {false, false, false, true}, {pc::Command::step}},  // Shift too: ':' there on some
  };
  for (const Case& c : cases) {
    // A new object per row keeps a key held in one row from affecting the next. Both presses below
    // go to this same object, with no release between them, because they stand for one held key.
    pc::KeyEvents keys(true);
    pc::Input input;
    keys.press(c.usage, false, c.layout, c.mods, input);
    EXPECT_EQ(input.commands, c.commands) << static_cast<int>(c.layout);
    // The key must reach the program whether or not it gave a command, unlike a PC key such as
    // Ctrl+F5, which leaves no scan code.
    EXPECT_FALSE(input.scan_codes.empty()) << static_cast<int>(c.layout);
    // The repeat gets its own Input, so the command from the first press cannot be mistaken for a
    // second one.
    pc::Input repeat;
    keys.press(c.usage, true, c.layout, c.mods, repeat);
    EXPECT_TRUE(repeat.commands.empty()) << "a held key steps once";
  }
  // Built with false, KeyEvents gives no step for '.', the same key and character that step in the
  // first row above.
  pc::Input untaken;
  pc::KeyEvents program_only(false);
  program_only.press(pc::hid::kPeriod, false, U'.', {}, untaken);
  EXPECT_TRUE(untaken.commands.empty());
}

// HID usages number the letters consecutively, so C lies two after A.
constexpr int kKeyC = pc::hid::kA + 2;

// One event of a sequence, and what the program (scan codes, console codes,
// a break) and the PC (its commands) get from it.
struct Event {
  // A repeat goes through press() with its held flag set; only a release goes through release().
  enum Kind { press, repeat, release } kind;
  int usage;
  // Used for presses and repeats only. release() takes no modifiers, so the value in a release row
  // merely describes the moment.
  pc::KeyModifiers mods;
  // A release is the make code with its top bit set: F10 is 0x44 going down and 0x44 + 0x80 = 0xC4
  // coming up.
  std::vector<std::uint8_t> scan_codes;
  // A function key reads as two codes, a 0 and then the key's own: F10 gives {0, 0x44}. Releases
  // give none.
  std::vector<std::uint8_t> console_codes;
  std::vector<pc::Command> commands;
  // Left out of most rows, which then expect no break.
  bool interrupt = false;
};

// Plays one sequence through a single KeyEvents, so what an earlier press did can shape a later
// repeat or release. Each event gets an empty Input, so its expected codes and commands are its
// own and not a running total.
void play(const char* what, bool keeps_pc_keys, const std::vector<Event>& events) {
  pc::KeyEvents keys(keeps_pc_keys);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    pc::Input input;
    if (e.kind == Event::release) {
      keys.release(e.usage, input);
    } else {
      // Only C is given a character, which the Ctrl-C row uses; the other keys in these sequences
      // are passed 0.
      const char32_t layout = e.usage == kKeyC ? U'c' : 0;
      const pc::KeyPress press = keys.press(e.usage, e.kind == Event::repeat, layout, e.mods, input);
      // The break is reported twice, in the returned KeyPress and in Input::interrupt, and the two
      // must agree. A release has only the second, checked below.
      EXPECT_EQ(press.is_break, e.interrupt) << what << ", event " << i;
    }
    EXPECT_EQ(input.scan_codes, e.scan_codes) << what << ", event " << i;
    EXPECT_EQ(input.console_codes, e.console_codes) << what << ", event " << i;
    EXPECT_EQ(input.commands, e.commands) << what << ", event " << i;
    EXPECT_EQ(input.interrupt, e.interrupt) << what << ", event " << i;
  }
}

TEST(KeyEvents, APcKeyWorksOnceAndTheProgramSeesNoneOfIt) {
  constexpr pc::KeyModifiers kNone{}, kCtrl{true, false, false}, kCtrlShift{true, false, false, true};
  using pc::Command;
  struct Case {
    const char* what;
    bool keeps_pc_keys;
    std::vector<Event> events;
  };
  // A PC key's release has to be swallowed along with its press, or the program would see a key
  // come up that never went down. The modifiers around it still pass: Ctrl sends 0x1D and later
  // 0x9D, with nothing from F5 in between. The capture row presses F5 again after a release to
  // show that a fresh press toggles again where a repeat would not.
  const Case cases[] = {
      {"Pause held and released",
       true,
       {{Event::press, pc::hid::kPause, kNone, {}, {}, {Command::toggle_pause}},
        {Event::repeat, pc::hid::kPause, kNone, {}, {}, {}},
        {Event::release, pc::hid::kPause, kNone, {}, {}, {}}}},
      {"Ctrl, the program's, then Ctrl+F5",
       true,
       {{Event::press, pc::hid::kLeftCtrl, kCtrl, {0x1D}, {}, {}},
        {Event::press, pc::hid::kF5, kCtrl, {}, {}, {Command::screenshot}},
        {Event::release, pc::hid::kF5, kCtrl, {}, {}, {}},
        {Event::release, pc::hid::kLeftCtrl, kNone, {0x9D}, {}, {}}}},
      {"Ctrl+Shift+F5 starts and stops a capture; Ctrl and Shift are the program's",
       true,
       {{Event::press, pc::hid::kLeftCtrl, kCtrl, {0x1D}, {}, {}},
        {Event::press, pc::hid::kLeftShift, kCtrlShift, {0x2A}, {}, {}},
        {Event::press, pc::hid::kF5, kCtrlShift, {}, {}, {Command::toggle_capture}},
        {Event::release, pc::hid::kF5, kCtrlShift, {}, {}, {}},
        {Event::press, pc::hid::kF5, kCtrlShift, {}, {}, {Command::toggle_capture}}}},
      {"F11 is fullscreen, the front end's to do",
       true,
       {{Event::press, pc::hid::kF11, kNone, {}, {}, {}},
        {Event::release, pc::hid::kF11, kNone, {}, {}, {}}}},
      {"a held program key repeats its make code",
       true,
       {{Event::press, pc::hid::kF10, kNone, {0x44}, {0, 0x44}, {}},
        {Event::repeat, pc::hid::kF10, kNone, {0x44}, {0, 0x44}, {}},
        {Event::release, pc::hid::kF10, kNone, {0xC4}, {}, {}}}},
      {"Ctrl-C is a break with its scan code",
       true,
       {{Event::press, kKeyC, kCtrl, {0x2E}, {}, {}, true}}},
      {"a front end without PC keys gives them to the program",
       false,
       {{Event::press, pc::hid::kF11, kNone, {0x57}, {0, 0x85}, {}},
        {Event::press, pc::hid::kF5, kCtrl, {0x3F}, {0, 0x3F}, {}},
        {Event::release, pc::hid::kF11, kNone, {0xD7}, {}, {}}}},
  };
  for (const Case& c : cases) play(c.what, c.keeps_pc_keys, c.events);
}

}  // namespace
