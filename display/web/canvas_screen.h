// The emulated PC's screen and keyboard in a web page: frames go to the
// page's 320 x 200 canvas, key events come from the page's queue and leave
// as set 1 scan codes and DOS console codes through the keyboard tables
// the window uses. Built only with Emscripten.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colour_table.h"

namespace pc {

class CanvasScreen {
 public:
  // Draws a 64000-byte frame through the colour table's 8-bit colours.
  void show(const std::uint8_t* frame, const std::array<Rgb8, 256>& colours);
  // Takes every queued key event, appending in arrival order. Returns true
  // when Ctrl-C or Ctrl-Break was among them: a break, as in the window.
  bool poll(std::vector<std::uint8_t>& scan_codes, std::vector<std::uint8_t>& console_codes);

 private:
  std::array<std::uint8_t, 320 * 200 * 4> rgba_{};
};

// Lets the page run: returns at the first animation frame stamped at or
// after `due_ms` (on the clock of emscripten_get_now). A hidden page has
// no animation frames, so it waits.
void wait_for_animation_frame(double due_ms);

// A program that presents with no limit still hands the page a turn every
// few milliseconds, so the page stays responsive.
void let_page_breathe();

}  // namespace pc
