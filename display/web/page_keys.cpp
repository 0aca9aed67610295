#include "display/web/page_keys.h"

#include "display/web/browser_keys.h"

namespace pc {

extern "C" {
// From canvas_library.js.
int canvas_next_key(char* code, int code_capacity, int* event);
}

namespace {

// canvas_next_key fills these ints: down (1) or up (0); the character the
// key types (0 for none); the same unshifted, which the key maps read as the
// layout's character; the modifiers.
enum KeyEventField { kDown, kText, kLayoutCharacter, kModifiers, kFieldCount };
enum Modifier { kCtrl = 1, kAlt = 2, kNumLock = 4 };

}  // namespace

void PageKeys::poll(Input& input) {
  char code[32];
  int event[kFieldCount];
  while (canvas_next_key(code, sizeof code, event)) {
    if (!takes_keys()) continue;  // before the mode set and after text mode keys go nowhere
    const int modifiers = event[kModifiers];
    take_key_event({code, event[kDown] != 0, static_cast<char32_t>(event[kText]),
                    static_cast<char32_t>(event[kLayoutCharacter]),
                    {(modifiers & kCtrl) != 0, (modifiers & kAlt) != 0, (modifiers & kNumLock) != 0}},
                   input);
  }
}

}  // namespace pc
