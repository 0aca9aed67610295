// The PC's own captures as files in a folder (the current one by default):
// screenshots as PROGRAM-0001.png, ..., and GIF captures as
// PROGRAM-0001.gif, ..., each under the first number not yet taken. Each is
// said in one line on standard error, and so is a failure, which ends only
// that capture.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/core/captures.h"

namespace pc {

class FileCaptures : public Captures {
 public:
  // Makes the recorder of a capture into the file at `path`, a name free
  // when the capture starts (see numbered_file.h).
  using Recorder = std::function<std::unique_ptr<Output>(const std::string& path)>;
  // By default a capture is a GifRecorder.
  explicit FileCaptures(std::string program, std::string folder = "", Recorder recorder = {});
  FileCaptures(const FileCaptures&) = delete;  // the recorder made here holds `this`
  FileCaptures& operator=(const FileCaptures&) = delete;

  // A 320 x 200 indexed PNG of the frame, marked with the 5:6 pixel aspect.
  void shoot(const Frame& frame) override;
  void toggle() override;
  bool capturing() const override { return capture_ != nullptr; }

  void enter_graphics(const Frame& cleared) override;
  void show(const Frame& frame) override;
  // Stops a capture still running, as its key would.
  void finish() override;

 private:
  void start();
  // Ends the capture: completes its file, or, after `failure`, only says so.
  void stop(const std::string* failure);
  void feed(void (Output::*call)(const Frame&), const Frame& frame);
  void say(const std::string& line) const;
  std::string next_free(const std::string& extension) const;

  std::string program_;
  std::string folder_;  // empty, or ending with '/'
  Recorder recorder_;
  std::unique_ptr<Output> capture_;  // while a capture runs
  std::string capture_path_;
};

}  // namespace pc
