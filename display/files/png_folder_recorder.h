// VGA_RECORD=DIR/: every present also goes to DIR/frame-000001.png, ...,
// each an 8-bit indexed PNG with the colour table of that moment.
#pragma once

#include <string>

#include "display/core/output.h"

namespace pc {

class PngFolderRecorder : public Output {
 public:
  // Makes the folder when it is missing. Throws Failure when it cannot,
  // or when it already holds frames of an earlier run: two runs' frames
  // must not mix.
  explicit PngFolderRecorder(std::string folder);

  void show(const Frame& frame) override;

 private:
  std::string folder_;  // ends with '/'
};

}  // namespace pc
