#include "pc/web/page_keys.h"

#include <emscripten.h>

#include "pc/web/browser_keys.h"
#include "pc/web/page_orders.h"

namespace pc {

extern "C" {
// From canvas_library.js: 0 when the queue is empty, else what came next.
int canvas_next_key(char* code, int code_capacity, int* event);
}

namespace {

enum QueueEntry { kEmpty, kKeyEvent, kCommand };
// canvas_next_key fills these ints for a key event: down (1) or up (0); the
// character the key types (0 for none); the same unshifted, which the key
// maps read as the layout's character; the modifiers (page_orders.h's
// bits); a repeat (1). For a command, the first is its number (Command's
// order, which the page learns from page_orders).
enum KeyEventField { kDown, kText, kLayoutCharacter, kModifiers, kRepeat, kFieldCount };

}  // namespace

void PageKeys::poll(Input& input) {
  char code[32];
  int event[kFieldCount];
  for (int entry; (entry = canvas_next_key(code, sizeof code, event)) != kEmpty;) {
    if (entry == kCommand) {
      if (event[0] >= 0 && event[0] <= static_cast<int>(Command::save_replay)) {
        input.commands.push_back(static_cast<Command>(event[0]));
      }
      continue;
    }
    if (!takes_keys()) continue;  // before the mode set and after text mode keys go nowhere
    take_key_event({code, event[kDown] != 0, static_cast<char32_t>(event[kText]),
                    static_cast<char32_t>(event[kLayoutCharacter]), modifiers_of(event[kModifiers]),
                    event[kRepeat] != 0},
                   keys_, input);
  }
}

}  // namespace pc

// Which of the PC's own keys a keydown is (PcKey's order, which the page
// learns from page_orders), or -1: the page
// asks within the key's own event, where alone it may go fullscreen, and so
// that the browser keeps none of them for itself. It asks while the program
// waits, so the code comes through a buffer of its own (page_key_code),
// not the program's stack.
namespace {
char g_asked_code[32];
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* page_key_code() { return g_asked_code; }

extern "C" EMSCRIPTEN_KEEPALIVE int page_pc_key(int modifiers) {
  const auto key = pc::pc_key_for_code(g_asked_code, pc::modifiers_of(modifiers));
  return key ? static_cast<int>(*key) : -1;
}
