#include "canvas_output.h"

#include <string_view>

#include "browser_keys.h"
#include "cp437.h"
#include "page_turns.h"
#include "scancodes.h"

namespace pc {

extern "C" {
// From canvas_library.js.
void canvas_draw(const std::uint8_t* rgba, long number);
int canvas_next_key(char* code, int code_capacity, int* event);
}

namespace {

// canvas_next_key fills these ints: down (1) or up (0); the character the
// key types (0 for none); the same unshifted, which the key maps read as the
// layout's character; the modifiers.
enum KeyEventField { kDown, kText, kLayoutCharacter, kModifiers, kFieldCount };
enum Modifier { kCtrl = 1, kAlt = 2, kNumLock = 4 };

}  // namespace

void CanvasOutput::draw(const Frame& frame) {
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t index : frame.pixels) {
    const Rgb8& c = frame.colours[index];
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 255;
    out += 4;
  }
  canvas_draw(rgba_.data(), frame.number);
}

void CanvasOutput::enter_graphics(const Frame& cleared) {
  graphics_ = true;
  draw(cleared);
}

void CanvasOutput::show(const Frame& frame) {
  draw(frame);
  let_page_breathe();
}

void CanvasOutput::poll(Input& input) {
  char code[32];
  int event[kFieldCount];
  while (canvas_next_key(code, sizeof code, event)) {
    const auto usage = hid_usage_for_code(std::string_view(code));
    if (!graphics_ || !usage) continue;
    const auto make = set1_code(*usage);
    if (!event[kDown]) {
      if (make) input.scan_codes.push_back(static_cast<std::uint8_t>(*make | 0x80));
      continue;
    }
    // A held key repeats its make code, as a typematic keyboard does.
    if (make) input.scan_codes.push_back(*make);
    const int modifiers = event[kModifiers];
    const KeyModifiers mods{(modifiers & kCtrl) != 0, (modifiers & kAlt) != 0, (modifiers & kNumLock) != 0};
    const auto layout = static_cast<char32_t>(event[kLayoutCharacter]);
    if (is_break_key(*usage, layout, mods)) {
      input.interrupt = true;
      continue;
    }
    append_keydown_console_codes(*usage, layout, mods, input.console_codes);
    // The text it types, as the window's text input gives it: none under
    // Ctrl (those keys gave their control codes above) unless Alt is held
    // too, which is AltGr on some systems.
    const auto text = static_cast<char32_t>(event[kText]);
    if (text >= 0x20 && text != 0x7F && (!mods.ctrl || mods.alt)) {
      if (const auto byte = cp437_from_unicode(text)) input.console_codes.push_back(*byte);
    }
  }
}

}  // namespace pc
