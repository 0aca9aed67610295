// The PC's own captures as files in the current folder: screenshots as
// PROGRAM-0001.png, ..., and GIF captures as PROGRAM-0001.gif, ...
#pragma once

#include <string>

#include "display/core/capture_hooks.h"

namespace pc {

class FileCaptures : public CaptureHooks {
 public:
  explicit FileCaptures(std::string program, std::string folder = "")
      : program_(std::move(program)), folder_(std::move(folder)) {}

  // A 320 x 200 indexed PNG of the frame, marked with the 5:6 pixel aspect.
  std::string screenshot(const Frame& frame) override;
  Capture start_capture() override;

 private:
  std::string program_;
  std::string folder_;  // empty, or ending with '/'
};

}  // namespace pc
