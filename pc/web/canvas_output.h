// The emulated PC's screen in a web page, as one of its outputs: frames go
// to the page's 320 x 200 canvas, the PC's state (paused and at which frame,
// capturing, the speed and the look) to the page's controls, and each new note to its status line, which keeps it a
// few seconds. Built only with Emscripten.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/core/output.h"

namespace pc {

// A frame as the canvas holds it: four bytes a pixel, red, green, blue and
// an opaque alpha.
using CanvasPixels = std::array<std::uint8_t, kFrameBytes * 4>;
void to_canvas_pixels(const Frame& frame, CanvasPixels& out);

// The frame the canvas shows: the last one drawn, kept after its run ends
// for the page's screenshot and for the canvas; none before the first. The
// canvas's bytes are made from it only when the page puts it, once an
// animation frame, not at each present (page_canvas_pixels).
std::optional<Frame> canvas_frame();

class CanvasOutput : public Output {
 public:
  void enter_graphics(const Frame& cleared) override;
  // After text mode the canvas keeps the last frame, for the page to show
  // and save.
  void enter_text() override { graphics_ = false; }
  void show(const Frame& frame) override;
  void show_again(const Frame& frame) override { draw(frame); }
  void state_changed(const MachineState& state) override;

  // True while mode 13h is on the canvas, and keys go to the program.
  bool in_graphics() const { return graphics_; }

 private:
  void draw(const Frame& frame);

  bool graphics_ = false;
  std::string note_;  // the note shown, told to the page once
};

}  // namespace pc
