/*
 * Checks the tables and rules that turn keys and text into the bytes a PC program reads: set 1
 * scan codes from SDL key positions or script names, console codes from key presses, code page 437
 * bytes from Unicode, and UTF-8 into characters. Most tests walk a table of cases and print the
 * failing row's key, name or label; a few sweep a whole range to catch gaps and collisions no
 * short table would show. The position and name lookups are also held against each other, so a
 * change to one must be matched in the other.
 */
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/core/cp437.h"
#include "pc/core/scancodes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pc::KeyModifiers;

// The braces fill Ctrl, Alt and Num Lock by position. All three are flags, so swapping members of
// KeyModifiers would still compile and quietly change what these constants mean.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{true, false, false};
constexpr KeyModifiers kCtrlAlt{true, true, false};
constexpr KeyModifiers kNumLock{false, false, true};

TEST(Set1Code, KeysGiveTheCodeOfTheirPositionOnTheXtKeyboard) {
  struct Case {
    SDL_Scancode key;
    std::uint8_t code;
  };
  // Several keys share a byte, so a code cannot be turned back into one key: Return and keypad
  // Enter both give 0x1C, slash and keypad divide 0x35, Home and keypad 7 0x47.
  const Case cases[] = {
      // Main block, by rows.
      {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
      {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_L, 0x26},
      {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_SPACE, 0x39},
      {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
      // Modifiers; the right-hand Ctrl and Alt share the left ones' byte.
      {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_LSHIFT, 0x2A},
      {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_RALT, 0x38},
      // Function keys: F11 and F12 came later and sit apart.
      {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
      // Arrows and navigation cluster: the byte after E0h.
      {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_LEFT, 0x4B},
      {SDL_SCANCODE_RIGHT, 0x4D}, {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_END, 0x4F},
      {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_INSERT, 0x52},
      {SDL_SCANCODE_DELETE, 0x53},
      // Keypad.
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_5, 0x4C},
      {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_KP_DIVIDE, 0x35}, {SDL_SCANCODE_KP_ENTER, 0x1C},
  };
  for (const Case& c : cases) {
    // An empty result compares unequal to any code, so a key missing from the mapping fails here
    // as well as a wrong one.
    EXPECT_EQ(pc::set1_code(c.key), c.code) << "SDL scancode " << c.key;
  }
}

TEST(Set1Code, KeysTheXtKeyboardLacksAndOutOfRangeValuesGiveNothing) {
  // The last three values lie just below, just past and far past SDL's range, so the lookup has to
  // hold at both ends. The int{} wrappers give the list a single element type, which the loop
  // needs to deduce it.
  for (int key : {int{SDL_SCANCODE_UNKNOWN}, int{SDL_SCANCODE_F13}, int{SDL_SCANCODE_PAUSE},
                  int{SDL_SCANCODE_MUTE}, int{SDL_SCANCODE_AUDIOPLAY}, -1, int{SDL_NUM_SCANCODES}, 100000}) {
    EXPECT_EQ(pc::set1_code(key), std::nullopt) << key;
  }
}

// A release is sent as the make code plus 0x80, as 0x39 becomes 0xB9. A make code of 0x80 or more
// could not be told from a release.
TEST(Set1Code, EveryMakeCodeHasItsTopBitClearForTheReleaseToSet) {
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    if (const auto code = pc::set1_code(key)) {
      EXPECT_LT(*code, 0x80) << key;
    }
  }
}

TEST(Set1Code, LetterAndDigitPositionsAgreeWithTheScriptNames) {
  std::set<std::uint8_t> seen;
  for (char c = 'a'; c <= 'z'; ++c) {
    // SDL numbers the letters consecutively from A, so the offset from 'a' picks the key: 'c' is
    // SDL_SCANCODE_A + 2.
    const auto key = SDL_SCANCODE_A + (c - 'a');
    EXPECT_EQ(pc::set1_code(key), pc::set1_code_for_name(std::string(1, c))) << c;
    seen.insert(pc::set1_code(key).value_or(0));
  }
  // The loop stops at 9 because SDL places 0 after 9, where the offset from '1' would not reach
  // it.
  for (char c = '1'; c <= '9'; ++c) {
    EXPECT_EQ(pc::set1_code(SDL_SCANCODE_1 + (c - '1')), pc::set1_code_for_name(std::string(1, c)))
        << c;
  }
  EXPECT_EQ(seen.size(), 26u);  // no two letters share a code
}

TEST(ScriptKeyNames, GiveMakeCodeAndUnshiftedConsoleCodes) {
  struct Case {
    const char* name;
    std::uint8_t make;
    Bytes console;
  };
  // F1 to F10 and the arrows give 0 and then their make code, but F11 and F12 do not: F11 has make
  // code 0x57 and console codes 0, 0x85. The second byte therefore cannot be derived from the make
  // code for all keys.
  const Case cases[] = {
      {"esc", 0x01, {27}},         {"1", 0x02, {'1'}},         {"9", 0x0A, {'9'}},
      {"0", 0x0B, {'0'}},          {"q", 0x10, {'q'}},         {"y", 0x15, {'y'}},
      {"p", 0x19, {'p'}},          {"a", 0x1E, {'a'}},         {"l", 0x26, {'l'}},
      {"z", 0x2C, {'z'}},          {"m", 0x32, {'m'}},         {"space", 0x39, {32}},
      {"enter", 0x1C, {13}},       {"backspace", 0x0E, {8}},   {"tab", 0x0F, {9}},
      {"f1", 0x3B, {0, 0x3B}},     {"f10", 0x44, {0, 0x44}},   {"f11", 0x57, {0, 0x85}},
      {"f12", 0x58, {0, 0x86}},    {"up", 0x48, {0, 0x48}},    {"down", 0x50, {0, 0x50}},
      {"left", 0x4B, {0, 0x4B}},   {"right", 0x4D, {0, 0x4D}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::set1_code_for_name(c.name), c.make) << c.name;
    EXPECT_EQ(pc::console_codes_for_name(c.name), c.console) << c.name;
  }
}

TEST(ScriptKeyNames, UnknownNamesGiveNothing) {
  // Names must match whole: "up " with its trailing space and "escape" are both unknown. The two
  // lookups signal this differently, one with an empty optional and the other with an empty list.
  for (const char* name : {"", "escape", "f0", "f13", "qq", "-", "up "}) {
    EXPECT_EQ(pc::set1_code_for_name(name), std::nullopt) << '"' << name << '"';
    EXPECT_TRUE(pc::console_codes_for_name(name).empty()) << '"' << name << '"';
  }
}

TEST(KeydownConsoleCodes, OnlyKeysThatTypeNoTextGiveCodesHere) {
  struct Case {
    const char* what;
    SDL_Scancode key;
    SDL_Keycode sym;
    KeyModifiers mods;
    Bytes codes;
  };
  // An empty list means the key press adds nothing. Ctrl with a letter gives the letter's place in
  // the alphabet, 1 for A and 26 for Z. The layout's letter decides first, so A at the Q position
  // gives 1, not 17. A Cyrillic letter, or a key with no character, falls back to its position,
  // while punctuation such as the quote does not. Alt held with Ctrl turns this off, since AltGr
  // arrives as that pair and types text.
  const Case cases[] = {
      {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kNone, {27}},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kNone, {13}},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNone, {13}},
      {"Ctrl-Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kCtrl, {10}},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kNone, {8}},
      {"Ctrl-Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kCtrl, {127}},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, kNone, {9}},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, kNone, {0, 0x3B}},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, kNone, {0, 0x44}},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, kNone, {0, 0x85}},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, kNone, {0, 0x86}},
      {"up", SDL_SCANCODE_UP, SDLK_UP, kNone, {0, 0x48}},
      {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, kNone, {0, 0x50}},
      {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, kNone, {0, 0x4B}},
      {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, kNone, {0, 0x4D}},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, kNone, {0, 0x47}},
      {"End", SDL_SCANCODE_END, SDLK_END, kNone, {0, 0x4F}},
      {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, kNone, {0, 0x49}},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, kNone, {0, 0x51}},
      {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, kNone, {0, 0x52}},
      {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, kNone, {0, 0x53}},
      {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, kNone, {0, 0x48}},
      {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, kNone, {0, 0x52}},
      {"keypad 8, Num Lock on: typed", SDL_SCANCODE_KP_8, SDLK_KP_8, kNumLock, {}},
      {"keypad 5 has no code without Num Lock", SDL_SCANCODE_KP_5, SDLK_KP_5, kNone, {}},
      {"a letter: typed", SDL_SCANCODE_A, SDLK_a, kNone, {}},
      {"a digit: typed", SDL_SCANCODE_1, SDLK_1, kNone, {}},
      {"space: typed", SDL_SCANCODE_SPACE, SDLK_SPACE, kNone, {}},
      {"Ctrl-A", SDL_SCANCODE_A, SDLK_a, kCtrl, {1}},
      {"Ctrl-Z", SDL_SCANCODE_Z, SDLK_z, kCtrl, {26}},
      {"Ctrl with the layout's A at the Q position", SDL_SCANCODE_Q, SDLK_a, kCtrl, {1}},
      {"Ctrl with a Cyrillic letter at the Z position", SDL_SCANCODE_Z, 0x044F, kCtrl, {26}},
      {"Ctrl at a letter key the layout gives no character", SDL_SCANCODE_Z, SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_Z), kCtrl,
       {26}},
      {"Ctrl with punctuation at a letter position", SDL_SCANCODE_Q, SDLK_QUOTE, kCtrl, {}},
      {"AltGr (Ctrl+Alt) with a letter: typed", SDL_SCANCODE_E, SDLK_e, kCtrlAlt, {}},
      {"Ctrl-C is the break, not a key", SDL_SCANCODE_C, SDLK_c, kCtrl, {}},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kNone, {}},
      {"Ctrl alone", SDL_SCANCODE_LCTRL, SDLK_LCTRL, kCtrl, {}},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, kNone, {}},
  };
  for (const Case& c : cases) {
    Bytes out = {0xAA};  // codes are appended after what is there
    pc::append_keydown_console_codes(c.key, c.sym, c.mods, out);
    // The leading byte is expected to survive, so a call that cleared the list would fail even on
    // the rows that add no codes.
    Bytes expected = {0xAA};
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(out, expected) << c.what;
  }
}

TEST(BreakKey, CtrlCByLayoutAndCtrlPauseStopTheProgram) {
  struct Case {
    const char* what;
    SDL_Scancode key;
    SDL_Keycode sym;
    KeyModifiers mods;
    bool breaks;
  };
  const Case cases[] = {
      {"Ctrl-C", SDL_SCANCODE_C, SDLK_c, kCtrl, true},
      {"C alone", SDL_SCANCODE_C, SDLK_c, kNone, false},
      {"AltGr-C types a character", SDL_SCANCODE_C, SDLK_c, kCtrlAlt, false},
      {"Ctrl with the layout's C elsewhere", SDL_SCANCODE_I, SDLK_c, kCtrl, true},
      {"Ctrl with another letter at the C position", SDL_SCANCODE_C, SDLK_j, kCtrl, false},
      {"Ctrl-Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kCtrl, true},
      {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kNone, false},
      {"Ctrl-X", SDL_SCANCODE_X, SDLK_x, kCtrl, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::is_break_key(c.key, c.sym, c.mods), c.breaks) << c.what;
}

TEST(Cp437, CharactersMapToTheirCodePageByte) {
  struct Case {
    char32_t c;
    std::uint8_t byte;
  };
  // Bytes below 0x80 equal their ASCII codes, but the upper half follows no Unicode order: é,
  // U+00E9, is 0x82 while É, U+00C9, is 0x90.
  const Case cases[] = {
      {U'A', 0x41},   {U' ', 0x20},   {U'~', 0x7E},   {U'Ç', 0x80},   {U'é', 0x82},
      {U'Å', 0x8F},   {U'É', 0x90},   {U'ÿ', 0x98},   {U'₧', 0x9E},   {U'ƒ', 0x9F},
      {U'á', 0xA0},   {U'¬', 0xAA},   {U'½', 0xAB},   {U'»', 0xAF},   {U'░', 0xB0},
      {U'┐', 0xBF},   {U'└', 0xC0},   {U'╬', 0xCE},   {U'╧', 0xCF},   {U'╨', 0xD0},
      {U'█', 0xDB},   {U'▀', 0xDF},   {U'α', 0xE0},   {U'ß', 0xE1},   {U'µ', 0xE6},
      {U'Ω', 0xEA},   {U'∩', 0xEF},   {U'≡', 0xF0},   {U'°', 0xF8},   {U'∙', 0xF9},
      {U'·', 0xFA},   {U'²', 0xFD},   {U'■', 0xFE},   {U'\u00A0', 0xFF},
  };
  for (const Case& c : cases) {
    // The cast prints the code point as a number, as C++20 has no narrow stream output for
    // char32_t.
    EXPECT_EQ(pc::cp437_from_unicode(c.c), c.byte) << std::hex << static_cast<std::uint32_t>(c.c);
  }
}

TEST(Cp437, CharactersTheCodePageLacksGiveNothing) {
  // U+0080 is here because code points from 0x80 up must not pass through as bytes of the same
  // value. 0x110000 is past the last code point, so no character literal can spell it.
  for (char32_t c : {U'€', U'ǅ', U'©', U'¾', U'\u00AD', U'\u0080', U'\uFFFD', U'\U0001F600',
                     char32_t{0x110000}}) {
    EXPECT_EQ(pc::cp437_from_unicode(c), std::nullopt) << std::hex << static_cast<std::uint32_t>(c);
  }
}

TEST(Cp437, EachUpperByteComesFromExactlyOneCharacter) {
  int hits[256] = {};
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (const auto byte = pc::cp437_from_unicode(c)) {
      // A lower byte here would make a non-ASCII character pass for an ASCII one.
      EXPECT_GE(*byte, 0x80) << std::hex << static_cast<std::uint32_t>(c);
      ++hits[*byte];
    }
  }
  // A count of 0 shows a byte no character reaches, 2 a byte claimed twice. The counter is an int
  // because an 8-bit one could never reach 0x100 and end the loop.
  for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(hits[b], 1) << std::hex << b;
}

TEST(DecodeUtf8, WellFormedTextOfEveryLength) {
  struct Case {
    const char* text;
    std::u32string chars;
  };
  // Each continuation byte adds six bits: C3 A9 is 3 * 64 + 0x29 = 0xE9. F4 8F BF BF comes to
  // 0x10FFFF, the highest code point there is.
  const Case cases[] = {
      {"", U""},
      {"Aa1", U"Aa1"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"x\xC3\xA9y\xE2\x96\x88", U"x\u00E9y\u2588"},
  };
  for (const Case& c : cases) {
    const auto got = pc::decode_utf8(c.text);
    // Both sides become u32string, so the comparison does not depend on which container the
    // decoder returns.
    EXPECT_EQ(std::u32string(got.begin(), got.end()), c.chars) << c.text;
  }
}

TEST(DecodeUtf8, MalformedBytesAreSkippedAndDecodingResumes) {
  struct Case {
    const char* what;
    const char* text;
    std::u32string chars;
  };
  // Literals are split before an A because a hex escape swallows every hex digit after it; z is
  // not one and needs no split. Overlong forms spell a value that fits fewer bytes, as C1 BF is
  // only 0x7F. ED A0 80 would be the surrogate U+D800 and F4 90 80 80 would be 0x110000. A byte
  // that interrupts a sequence is not lost with it: in C3 C3 A9 the second C3 starts afresh and
  // gives U+00E9.
  const Case cases[] = {
      {"stray continuation", "\x80" "A", U"A"},
      {"cut off at the end", "A\xC3", U"A"},
      {"cut off at the end, four bytes", "\xF0\x9F\x98", U""},
      {"cut off by an ASCII byte", "\xE2\x82" "A", U"A"},
      {"cut off by another lead", "\xC3\xC3\xA9", U"\u00E9"},
      {"extra continuation", "\xC3\xA9\xA9", U"\u00E9"},
      {"overlong NUL", "\xC0\x80" "A", U"A"},
      {"overlong two-byte", "\xC1\xBF", U""},
      {"overlong three-byte", "\xE0\x9F\xBF", U""},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", U""},
      {"surrogate", "\xED\xA0\x80", U""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U""},
      {"five-byte form", "\xF8\x88\x80\x80\x80", U""},
      {"bytes UTF-8 never uses", "\xFF\xFEz", U"z"},
  };
  for (const Case& c : cases) {
    const auto got = pc::decode_utf8(c.text);
    EXPECT_EQ(std::u32string(got.begin(), got.end()), c.chars) << c.what;
  }
}

}  // namespace
