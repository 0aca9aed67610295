// The emulated PC's keyboard in a web page, as its key source: key events
// come from the page's queue and leave through the PC's key rules
// (browser_keys.h) as set 1 scan codes, DOS console codes and the PC's own
// commands; the page's buttons for those commands (pause, screenshot,
// capture) come through the same queue. Built only with Emscripten.
#pragma once

#include "pc/core/key_events.h"
#include "pc/core/key_source.h"
#include "pc/web/canvas_output.h"

namespace pc {

class PageKeys : public KeySource {
 public:
  // Keys reach the program while `screen` shows mode 13h; before the mode
  // set and after text mode they go nowhere. The PC's commands work always.
  explicit PageKeys(const CanvasOutput& screen) : screen_(screen) {}

  void poll(Input& input) override;
  bool takes_keys() const override { return screen_.in_graphics(); }

 private:
  const CanvasOutput& screen_;
  KeyEvents keys_{true};
};

}  // namespace pc
