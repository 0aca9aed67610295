#include "canvas_screen.h"

#include <emscripten.h>

#include <string_view>

#include "browser_keys.h"
#include "cp437.h"
#include "scancodes.h"

namespace pc {

extern "C" {
// From canvas_library.js.
void canvas_draw(const std::uint8_t* rgba);
int canvas_next_key(char* code, int code_capacity, int* event);
void canvas_wait_until(double due_ms);
double canvas_last_yield();
}

namespace {

// canvas_next_key fills these four ints.
enum KeyEventField { kDown, kCharacter, kModifiers, kFieldCount };
enum Modifier { kCtrl = 1, kAlt = 2, kNumLock = 4 };

// How long an unlimited program may hold the page before it gives a turn.
constexpr double kLongestTurnMs = 10;

// SDL's keycode convention, which the shared tables read: the key's own
// character when it types one, else the position with bit 30 set.
int keycode_for(int usage, char32_t character) {
  if (character >= 'A' && character <= 'Z') return static_cast<int>(character - 'A' + 'a');
  if (character != 0) return static_cast<int>(character);
  return usage | (1 << 30);
}

}  // namespace

void CanvasScreen::show(const std::uint8_t* frame, const std::array<Rgb8, 256>& colours) {
  std::uint8_t* out = rgba_.data();
  for (std::size_t i = 0; i < 64000; ++i, out += 4) {
    const Rgb8& c = colours[frame[i]];
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 255;
  }
  canvas_draw(rgba_.data());
}

bool CanvasScreen::poll(std::vector<std::uint8_t>& scan_codes, std::vector<std::uint8_t>& console_codes) {
  bool interrupt = false;
  char code[32];
  int event[kFieldCount];
  while (canvas_next_key(code, sizeof code, event)) {
    const auto usage = hid_usage_for_code(std::string_view(code));
    if (!usage) continue;
    const auto make = set1_code(*usage);
    if (!event[kDown]) {
      if (make) scan_codes.push_back(static_cast<std::uint8_t>(*make | 0x80));
      continue;
    }
    if (make) scan_codes.push_back(*make);
    const int modifiers = event[kModifiers];
    const KeyModifiers mods{(modifiers & kCtrl) != 0, (modifiers & kAlt) != 0, (modifiers & kNumLock) != 0};
    const auto character = static_cast<char32_t>(event[kCharacter]);
    const int keycode = keycode_for(*usage, character);
    if (is_break_key(*usage, keycode, mods)) {
      interrupt = true;
      continue;
    }
    append_keydown_console_codes(*usage, keycode, mods, console_codes);
    // The text a key types, as the window's text input gives it: none
    // under Ctrl (those keys give control codes above) unless Alt is held
    // too, which is AltGr on some systems.
    const bool types_text = character >= 0x20 && character != 0x7F && (!mods.ctrl || mods.alt);
    if (types_text) {
      if (const auto byte = cp437_from_unicode(character)) console_codes.push_back(*byte);
    }
  }
  return interrupt;
}

void wait_for_animation_frame(double due_ms) { canvas_wait_until(due_ms); }

void let_page_breathe() {
  if (emscripten_get_now() - canvas_last_yield() >= kLongestTurnMs) canvas_wait_until(0);
}

}  // namespace pc
