// The emulated PC's screen and keyboard in a web page, as one of its
// outputs: frames go to the page's 320 x 200 canvas, key events come from
// the page's queue and leave as set 1 scan codes and DOS console codes
// through the key maps the window uses. Built only with Emscripten.
#pragma once

#include <array>
#include <cstdint>

#include "display/core/output.h"

namespace pc {

class CanvasOutput : public Output {
 public:
  void enter_graphics(const Frame& cleared) override;
  // After text mode the canvas keeps the last frame, for the page to show
  // and save; keys no longer reach the program.
  void enter_text() override { graphics_ = false; }
  void show(const Frame& frame) override;
  void poll(Input& input) override;
  bool takes_keys() const override { return graphics_; }

 private:
  void draw(const Frame& frame);

  bool graphics_ = false;
  std::array<std::uint8_t, kFrameBytes * 4> rgba_{};
};

}  // namespace pc
