// The PC's own captures in a web page, for its screenshot and capture keys
// and the page's buttons: a screenshot is handed to the page as canvas
// pixels; a GIF capture is the desktop's own GifRecorder writing into the
// module's in-memory files, and the finished file is handed to the page,
// which offers it as a download. Built only with Emscripten.
#pragma once

#include <memory>
#include <string>

#include "display/core/captures.h"
#include "display/web/canvas_output.h"

namespace pc {

class PageCaptures : public Captures {
 public:
  explicit PageCaptures(std::string program);
  ~PageCaptures() override;
  PageCaptures(const PageCaptures&) = delete;
  PageCaptures& operator=(const PageCaptures&) = delete;

  void shoot(const Frame& frame) override;
  void toggle() override;
  bool capturing() const override { return capture_ != nullptr; }

  void enter_graphics(const Frame& cleared) override;
  void show(const Frame& frame) override;
  // Stops a capture still running and hands its file over.
  void finish() override;

 private:
  void start();
  // Ends the capture: completes its file and hands it over, or, after
  // `failure`, only says so.
  void stop(const std::string* failure);
  void feed(void (Output::*call)(const Frame&), const Frame& frame);

  std::string program_;
  std::unique_ptr<Output> capture_;  // while a capture runs
  std::string path_;
  CanvasPixels shot_{};
};

}  // namespace pc
