#include "display/web/page_captures.h"

#include <emscripten.h>
#include <unistd.h>

#include "display/core/text.h"
#include "display/files/gif_recorder.h"

namespace pc {

extern "C" {
// From canvas_library.js: the page takes a copy, names it and offers it.
void canvas_screenshot(const std::uint8_t* rgba);
void canvas_capture_saved(const char* path);
}

namespace {
// The run's captures, for the page to finish when it drops the module.
PageCaptures* g_running = nullptr;
}  // namespace

PageCaptures::PageCaptures(std::string program) : program_(std::move(program)) { g_running = this; }

PageCaptures::~PageCaptures() {
  if (g_running == this) g_running = nullptr;
}

void PageCaptures::shoot(const Frame& frame) {
  to_canvas_pixels(frame, shot_);
  canvas_screenshot(shot_.data());
}

void PageCaptures::toggle() {
  if (capture_) {
    stop(nullptr);
  } else {
    start();
  }
}

void PageCaptures::start() {
  try {
    // The module's own files, in memory: each capture is handed over and
    // removed when it stops, and the page numbers what it offers.
    path_ = "/" + program_ + ".gif";
    capture_ = std::make_unique<GifRecorder>(path_);
  } catch (const Failure& failure) {
    say(program_, std::string("capture: ") + failure.what());
  }
}

void PageCaptures::stop(const std::string* failure) {
  const std::unique_ptr<Output> capture = std::move(capture_);
  if (failure) {
    say(program_, "capture: " + *failure);
    return;
  }
  try {
    capture->finish();
    canvas_capture_saved(path_.c_str());
  } catch (const Failure& error) {
    say(program_, std::string("capture: ") + error.what());
  }
  ::unlink(path_.c_str());
}

void PageCaptures::feed(void (Output::*call)(const Frame&), const Frame& frame) {
  if (!capture_) return;
  try {
    (*capture_.*call)(frame);
  } catch (const Failure& error) {
    // A capture is the user's own, taken on the side: it ends, the run goes
    // on.
    const std::string why = error.what();
    stop(&why);
  }
}

void PageCaptures::enter_graphics(const Frame& cleared) { feed(&Output::enter_graphics, cleared); }

void PageCaptures::show(const Frame& frame) { feed(&Output::show, frame); }

void PageCaptures::finish() {
  if (capture_) stop(nullptr);
}

}  // namespace pc

// The page calls this before it drops a module still running (another
// program, or this one started again), as a window closing finishes its
// capture: the GIF so far is completed and offered.
extern "C" EMSCRIPTEN_KEEPALIVE void page_finish_capture() {
  if (pc::g_running) pc::g_running->finish();
}
