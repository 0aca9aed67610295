#include "display/web/canvas_output.h"

#include "display/web/browser_keys.h"
#include "display/web/page_turns.h"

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
    if (!graphics_) continue;  // before the mode set and after text mode keys go nowhere
    const int modifiers = event[kModifiers];
    take_key_event({code, event[kDown] != 0, static_cast<char32_t>(event[kText]),
                    static_cast<char32_t>(event[kLayoutCharacter]),
                    {(modifiers & kCtrl) != 0, (modifiers & kAlt) != 0, (modifiers & kNumLock) != 0}},
                   input);
  }
}

}  // namespace pc
