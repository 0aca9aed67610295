#include "launcher/failure_box.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "pc/core/switch_words.h"
#include "launcher/box_text.h"

namespace launcher {

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool failure_box_wanted(bool from_menu) {
  if (!from_menu || isatty(STDERR_FILENO)) return false;
  // Without a display SDL would still try a helper program; a run asked to
  // be headless wants no window of any kind.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
  const char* headless = std::getenv("VGA_HEADLESS");
  return headless == nullptr || pc::switch_value(headless) != true;
}

void show_failure_box(const std::string& title, const std::string& text) {
  // Before SDL_Init, as SDL allows: the box needs no video subsystem of
  // the launcher's, and a box that cannot open returns at once.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), box_text(text).c_str(), nullptr);
}

}  // namespace launcher
