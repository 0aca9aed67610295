// The PC's own file captures (a screenshot key, a capture key), which the
// machine triggers but cannot write itself: the file writers live outside
// the core and are supplied by whoever switches the machine on.
#pragma once

#include <memory>
#include <string>

#include "display/core/output.h"

namespace pc {

struct Capture {
  // Fed every frame until the capture stops, then finished; unlike the
  // machine's own outputs it is never polled nor told the machine's state.
  std::unique_ptr<Output> output;
  std::string path;                // the file it writes, for messages
};

class CaptureHooks {
 public:
  virtual ~CaptureHooks() = default;
  // Writes the frame to a new file; returns its path. Throws OutputError.
  virtual std::string screenshot(const Frame& frame) = 0;
  // Starts a capture to a new file. Throws OutputError.
  virtual Capture start_capture() = 0;
};

}  // namespace pc
