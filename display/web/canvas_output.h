// The emulated PC's screen in a web page, as one of its outputs: frames go
// to the page's 320 x 200 canvas. Built only with Emscripten.
#pragma once

#include <array>
#include <cstdint>

#include "display/core/output.h"

namespace pc {

class CanvasOutput : public Output {
 public:
  void enter_graphics(const Frame& cleared) override;
  // After text mode the canvas keeps the last frame, for the page to show
  // and save.
  void enter_text() override { graphics_ = false; }
  void show(const Frame& frame) override;

  // True while mode 13h is on the canvas, and keys go to the program.
  bool in_graphics() const { return graphics_; }

 private:
  void draw(const Frame& frame);

  bool graphics_ = false;
  std::array<std::uint8_t, kFrameBytes * 4> rgba_{};
};

}  // namespace pc
