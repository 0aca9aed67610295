// The emulated PC's keyboard in a web page, as its key source: key events
// come from the page's queue and leave as set 1 scan codes and DOS console
// codes through the PC's key rules (browser_keys.h). Built only with
// Emscripten.
#pragma once

#include "display/core/key_source.h"
#include "display/web/canvas_output.h"

namespace pc {

class PageKeys : public KeySource {
 public:
  // Keys reach the program while `screen` shows mode 13h; before the mode
  // set and after text mode they go nowhere.
  explicit PageKeys(const CanvasOutput& screen) : screen_(screen) {}

  void poll(Input& input) override;
  bool takes_keys() const override { return screen_.in_graphics(); }

 private:
  const CanvasOutput& screen_;
};

}  // namespace pc
