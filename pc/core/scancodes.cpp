#include "pc/core/scancodes.h"


#include <array>

#include "pc/core/hid_usages.h"

namespace pc {

std::optional<std::uint8_t> set1_code(int usage) {
  // The letter keys run in alphabetical order but sit on the XT
  // keyboard in rows, so they go through a table of their own.
  if (usage >= hid::kA && usage <= hid::kZ) {
    static constexpr std::array<std::uint8_t, 26> kLetters = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,  // a b c d e f g h i
        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,  // j k l m n o p q r
        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,        // s t u v w x y z
    };
    return kLetters[usage - hid::kA];
  }
  // Usages run 1..9 then 0, as the keys sit, matching codes 02h..0Bh.
  if (usage >= hid::kDigit1 && usage <= hid::kDigit0) {
    return static_cast<std::uint8_t>(0x02 + (usage - hid::kDigit1));
  }
  if (usage >= hid::kF1 && usage <= hid::kF10) {
    return static_cast<std::uint8_t>(0x3B + (usage - hid::kF1));
  }
  switch (usage) {
    // Main block.
    case hid::kEscape: return 0x01;
    case hid::kMinus: return 0x0C;
    case hid::kEquals: return 0x0D;
    case hid::kBackspace: return 0x0E;
    case hid::kTab: return 0x0F;
    case hid::kLeftBracket: return 0x1A;
    case hid::kRightBracket: return 0x1B;
    case hid::kReturn: return 0x1C;
    case hid::kSemicolon: return 0x27;
    case hid::kApostrophe: return 0x28;
    case hid::kGrave: return 0x29;
    case hid::kBackslash: return 0x2B;
    case hid::kNonUsHash: return 0x2B;  // the same key on ISO boards
    case hid::kComma: return 0x33;
    case hid::kPeriod: return 0x34;
    case hid::kSlash: return 0x35;
    case hid::kSpace: return 0x39;
    case hid::kCapsLock: return 0x3A;
    case hid::kNonUsBackslash: return 0x56;
    // Modifiers.
    case hid::kLeftCtrl: return 0x1D;
    case hid::kRightCtrl: return 0x1D;
    case hid::kLeftShift: return 0x2A;
    case hid::kRightShift: return 0x36;
    case hid::kLeftAlt: return 0x38;
    case hid::kRightAlt: return 0x38;
    case hid::kLeftGui: return 0x5B;
    case hid::kRightGui: return 0x5C;
    case hid::kApplication: return 0x5D;
    // Function row beyond F10.
    case hid::kF11: return 0x57;
    case hid::kF12: return 0x58;
    case hid::kPrintScreen: return 0x37;
    case hid::kScrollLock: return 0x46;
    // Navigation cluster and arrows.
    case hid::kInsert: return 0x52;
    case hid::kDelete: return 0x53;
    case hid::kHome: return 0x47;
    case hid::kEnd: return 0x4F;
    case hid::kPageUp: return 0x49;
    case hid::kPageDown: return 0x51;
    case hid::kUp: return 0x48;
    case hid::kDown: return 0x50;
    case hid::kLeft: return 0x4B;
    case hid::kRight: return 0x4D;
    // Keypad.
    case hid::kNumLock: return 0x45;
    case hid::kKeypadDivide: return 0x35;
    case hid::kKeypadMultiply: return 0x37;
    case hid::kKeypadMinus: return 0x4A;
    case hid::kKeypadPlus: return 0x4E;
    case hid::kKeypadEnter: return 0x1C;
    case hid::kKeypad7: return 0x47;
    case hid::kKeypad8: return 0x48;
    case hid::kKeypad9: return 0x49;
    case hid::kKeypad4: return 0x4B;
    case hid::kKeypad5: return 0x4C;
    case hid::kKeypad6: return 0x4D;
    case hid::kKeypad1: return 0x4F;
    case hid::kKeypad2: return 0x50;
    case hid::kKeypad3: return 0x51;
    case hid::kKeypad0: return 0x52;
    case hid::kKeypadPeriod: return 0x53;
    default: return std::nullopt;
  }
}

namespace {

// The letter a key stands for under Ctrl: the layout's letter when it has
// one; on layouts whose letters are not Latin, or that give the key no
// character (0), the letter printed at that position on a US board, as DOS
// keyboard drivers for such layouts do.
std::optional<char> ctrl_letter(int usage, char32_t layout_char) {
  if (layout_char >= U'a' && layout_char <= U'z') return static_cast<char>(layout_char);
  if ((layout_char == 0 || layout_char >= 0x80) && usage >= hid::kA && usage <= hid::kZ) {
    return static_cast<char>('a' + (usage - hid::kA));
  }
  return std::nullopt;
}

// The BIOS scan code that follows the 0 of a key without a character code.
std::optional<std::uint8_t> extended_key_code(int usage, bool num_lock) {
  switch (usage) {
    case hid::kF11: return 0x85;  // the enhanced BIOS moves these two
    case hid::kF12: return 0x86;
    case hid::kKeypad0:
    case hid::kKeypad1:
    case hid::kKeypad2:
    case hid::kKeypad3:
    case hid::kKeypad4:
    case hid::kKeypad6:
    case hid::kKeypad7:
    case hid::kKeypad8:
    case hid::kKeypad9:
    case hid::kKeypadPeriod:
      // With Num Lock on these type digits through the text input instead.
      if (num_lock) return std::nullopt;
      return set1_code(usage);
    case hid::kInsert:
    case hid::kDelete:
    case hid::kHome:
    case hid::kEnd:
    case hid::kPageUp:
    case hid::kPageDown:
    case hid::kUp:
    case hid::kDown:
    case hid::kLeft:
    case hid::kRight:
      return set1_code(usage);
    default:
      if (usage >= hid::kF1 && usage <= hid::kF10) return set1_code(usage);
      return std::nullopt;
  }
}

}  // namespace

bool is_break_key(int usage, char32_t layout_char, KeyModifiers mods) {
  if (!mods.ctrl) return false;
  if (usage == hid::kPause) return true;
  // Ctrl+Alt is AltGr on some systems, which types text rather than breaks.
  return !mods.alt && ctrl_letter(usage, layout_char) == 'c';
}

void append_keydown_console_codes(int usage, char32_t layout_char, KeyModifiers mods,
                                  std::vector<std::uint8_t>& out) {
  if (is_break_key(usage, layout_char, mods)) return;
  switch (usage) {
    case hid::kEscape: out.push_back(27); return;
    case hid::kReturn:
    case hid::kKeypadEnter: out.push_back(mods.ctrl ? 10 : 13); return;
    case hid::kBackspace: out.push_back(mods.ctrl ? 127 : 8); return;
    case hid::kTab: out.push_back(9); return;
    default: break;
  }
  if (const auto code = extended_key_code(usage, mods.num_lock)) {
    out.push_back(0);
    out.push_back(*code);
    return;
  }
  // Ctrl with a letter types no text, so its control code comes from here.
  if (mods.ctrl && !mods.alt) {
    if (const auto letter = ctrl_letter(usage, layout_char)) {
      out.push_back(static_cast<std::uint8_t>(*letter - 'a' + 1));
    }
  }
}

namespace {

struct NamedKey {
  std::string_view name;
  std::uint8_t make;
  std::uint8_t console;   // character code, or 0 for a key without one
  std::uint8_t extended;  // the code after the 0, when `console` is 0
};

constexpr NamedKey kSpecialKeys[] = {
    {"esc", 0x01, 27, 0},       {"space", 0x39, 32, 0},     {"enter", 0x1C, 13, 0},
    {"backspace", 0x0E, 8, 0},  {"tab", 0x0F, 9, 0},        {"f1", 0x3B, 0, 0x3B},
    {"f2", 0x3C, 0, 0x3C},      {"f3", 0x3D, 0, 0x3D},      {"f4", 0x3E, 0, 0x3E},
    {"f5", 0x3F, 0, 0x3F},      {"f6", 0x40, 0, 0x40},      {"f7", 0x41, 0, 0x41},
    {"f8", 0x42, 0, 0x42},      {"f9", 0x43, 0, 0x43},      {"f10", 0x44, 0, 0x44},
    {"f11", 0x57, 0, 0x85},     {"f12", 0x58, 0, 0x86},     {"up", 0x48, 0, 0x48},
    {"down", 0x50, 0, 0x50},    {"left", 0x4B, 0, 0x4B},    {"right", 0x4D, 0, 0x4D},
};

// The typing keys by rows of the XT keyboard, each row's codes consecutive.
struct KeyRow {
  std::string_view keys;
  std::uint8_t first_make;
};
constexpr KeyRow kKeyRows[] = {
    {"1234567890", 0x02}, {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};

std::optional<NamedKey> find_named_key(std::string_view name) {
  for (const NamedKey& key : kSpecialKeys) {
    if (key.name == name) return key;
  }
  if (name.size() == 1) {
    for (const KeyRow& row : kKeyRows) {
      const auto at = row.keys.find(name[0]);
      if (at != std::string_view::npos) {
        return NamedKey{name, static_cast<std::uint8_t>(row.first_make + at),
                        static_cast<std::uint8_t>(name[0]), 0};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> set1_code_for_name(std::string_view name) {
  const auto key = find_named_key(name);
  if (!key) return std::nullopt;
  return key->make;
}

std::vector<std::uint8_t> console_codes_for_name(std::string_view name) {
  const auto key = find_named_key(name);
  if (!key) return {};
  if (key->console != 0) return {key->console};
  return {0, key->extended};
}

}  // namespace pc
