#include "scancodes.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>

namespace pc {

std::optional<std::uint8_t> set1_code(int sdl_scancode) {
  // Compared as int: a value outside SDL's range must not become an enum.
  const int sc = sdl_scancode;
  // The letter keys run in SDL's alphabetical order but sit on the XT
  // keyboard in rows, so they go through a table of their own.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    static constexpr std::array<std::uint8_t, 26> kLetters = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,  // a b c d e f g h i
        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,  // j k l m n o p q r
        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,        // s t u v w x y z
    };
    return kLetters[sc - SDL_SCANCODE_A];
  }
  // SDL orders 1..9 then 0, as the keys sit, matching codes 02h..0Bh.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    return static_cast<std::uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    return static_cast<std::uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
  }
  switch (sc) {
    // Main block.
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_NONUSHASH: return 0x2B;  // the same key on ISO boards
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    // Modifiers.
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_RALT: return 0x38;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    // Function row beyond F10.
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_PRINTSCREEN: return 0x37;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    // Navigation cluster and arrows.
    case SDL_SCANCODE_INSERT: return 0x52;
    case SDL_SCANCODE_DELETE: return 0x53;
    case SDL_SCANCODE_HOME: return 0x47;
    case SDL_SCANCODE_END: return 0x4F;
    case SDL_SCANCODE_PAGEUP: return 0x49;
    case SDL_SCANCODE_PAGEDOWN: return 0x51;
    case SDL_SCANCODE_UP: return 0x48;
    case SDL_SCANCODE_DOWN: return 0x50;
    case SDL_SCANCODE_LEFT: return 0x4B;
    case SDL_SCANCODE_RIGHT: return 0x4D;
    // Keypad.
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    default: return std::nullopt;
  }
}

namespace {

// The letter a key stands for under Ctrl: the layout's letter when it has
// one; on layouts whose letters are not Latin, the letter printed at that
// position on a US board, as DOS keyboard drivers for such layouts do.
std::optional<char> ctrl_letter(int sdl_scancode, int sdl_keycode) {
  if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z) return static_cast<char>(sdl_keycode);
  const bool keycode_is_ascii = sdl_keycode >= 0 && sdl_keycode < 0x80;
  if (!keycode_is_ascii && sdl_scancode >= SDL_SCANCODE_A && sdl_scancode <= SDL_SCANCODE_Z) {
    return static_cast<char>('a' + (sdl_scancode - SDL_SCANCODE_A));
  }
  return std::nullopt;
}

// The BIOS scan code that follows the 0 of a key without a character code.
std::optional<std::uint8_t> extended_key_code(int sdl_scancode, bool num_lock) {
  const int sc = sdl_scancode;
  switch (sc) {
    case SDL_SCANCODE_F11: return 0x85;  // the enhanced BIOS moves these two
    case SDL_SCANCODE_F12: return 0x86;
    case SDL_SCANCODE_KP_0:
    case SDL_SCANCODE_KP_1:
    case SDL_SCANCODE_KP_2:
    case SDL_SCANCODE_KP_3:
    case SDL_SCANCODE_KP_4:
    case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_KP_7:
    case SDL_SCANCODE_KP_8:
    case SDL_SCANCODE_KP_9:
    case SDL_SCANCODE_KP_PERIOD:
      // With Num Lock on these type digits through the text input instead.
      if (num_lock) return std::nullopt;
      return set1_code(sdl_scancode);
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
      return set1_code(sdl_scancode);
    default:
      if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return set1_code(sdl_scancode);
      return std::nullopt;
  }
}

}  // namespace

bool is_break_key(int sdl_scancode, int sdl_keycode, KeyModifiers mods) {
  if (!mods.ctrl) return false;
  if (sdl_scancode == SDL_SCANCODE_PAUSE || sdl_keycode == SDLK_PAUSE) return true;
  // Ctrl+Alt is AltGr on some systems, which types text rather than breaks.
  return !mods.alt && ctrl_letter(sdl_scancode, sdl_keycode) == 'c';
}

void append_keydown_console_codes(int sdl_scancode, int sdl_keycode, KeyModifiers mods,
                                  std::vector<std::uint8_t>& out) {
  if (is_break_key(sdl_scancode, sdl_keycode, mods)) return;
  switch (sdl_scancode) {
    case SDL_SCANCODE_ESCAPE: out.push_back(27); return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: out.push_back(mods.ctrl ? 10 : 13); return;
    case SDL_SCANCODE_BACKSPACE: out.push_back(mods.ctrl ? 127 : 8); return;
    case SDL_SCANCODE_TAB: out.push_back(9); return;
    default: break;
  }
  if (const auto code = extended_key_code(sdl_scancode, mods.num_lock)) {
    out.push_back(0);
    out.push_back(*code);
    return;
  }
  // Ctrl with a letter types no text, so its control code comes from here.
  if (mods.ctrl && !mods.alt) {
    if (const auto letter = ctrl_letter(sdl_scancode, sdl_keycode)) {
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
