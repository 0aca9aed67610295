#include "display/web/canvas_output.h"

namespace pc {

extern "C" {
// From canvas_library.js.
void canvas_draw(const std::uint8_t* rgba, long number);
}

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

void CanvasOutput::show(const Frame& frame) { draw(frame); }

}  // namespace pc
