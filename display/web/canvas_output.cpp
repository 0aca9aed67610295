/*
 * Expands each palette-indexed frame into RGBA bytes in a buffer the object reuses, then passes
 * that buffer and the frame's number to the page's script. The cleared frame on entering graphics
 * takes the same path as later ones.
 */
#include "display/web/canvas_output.h"

namespace pc {

extern "C" {
// From canvas_library.js.
void canvas_draw(const std::uint8_t* rgba, long number);
void canvas_state(int paused, int capturing);
}

void to_canvas_pixels(const Frame& frame, CanvasPixels& out) {
  std::uint8_t* at = out.data();
  for (const std::uint8_t index : frame.pixels) {
    const Rgb8& c = frame.colours[index];
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    // Opaque: with alpha 0 the canvas pixel would be transparent.
    at[3] = 255;
    at += 4;
  }
}

void CanvasOutput::draw(const Frame& frame) {
  to_canvas_pixels(frame, rgba_);
  canvas_draw(rgba_.data(), frame.number);
}

void CanvasOutput::enter_graphics(const Frame& cleared) {
  graphics_ = true;
  draw(cleared);
}

void CanvasOutput::show(const Frame& frame) { draw(frame); }

void CanvasOutput::state_changed(const MachineState& state) { canvas_state(state.paused, state.capturing); }

}  // namespace pc
