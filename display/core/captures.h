// The PC's own pictures, asked for by its screenshot and capture keys: an
// output like the others (it is shown every frame, last, and finished at
// the end), which the machine also commands. Its files are the user's, taken
// on the side: it says how each went, and a failure never ends the run.
#pragma once

#include "display/core/output.h"

namespace pc {

class Captures : public Output {
 public:
  // A screenshot of `frame`.
  virtual void shoot(const Frame& frame) = 0;
  // Starts a capture of the frames from the next one on, or stops the one
  // running and completes its file.
  virtual void toggle() = 0;
  virtual bool capturing() const = 0;
};

}  // namespace pc
