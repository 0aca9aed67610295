#include "display/web/page_captures.h"

#include <emscripten.h>
#include <unistd.h>

#include <memory>

#include "display/web/canvas_output.h"

namespace pc {

extern "C" {
// From canvas_library.js: the page takes a copy of the file and offers it.
void canvas_screenshot_saved(const char* path);
void canvas_capture_saved(const char* path);
}

namespace {

class PageDelivery : public CaptureDelivery {
 public:
  const std::string& folder() const override { return root_; }
  void started(const std::string&) override {}
  void complete(CaptureKind kind, const std::string& path) override {
    // The page numbers what it offers: its names go on from one run to
    // the next, as the module's files do not.
    if (kind == CaptureKind::screenshot) {
      canvas_screenshot_saved(path.c_str());
    } else {
      canvas_capture_saved(path.c_str());
    }
    ::unlink(path.c_str());
  }

 private:
  const std::string root_ = "/";
};

// The run's captures, for the page to finish when it drops the module; and
// the program, for a screenshot after the run.
PageCaptures* g_running = nullptr;
std::string g_program;

}  // namespace

PageCaptures::PageCaptures(const std::string& program) : FileCaptures(program, std::make_unique<PageDelivery>()) {
  g_running = this;
  g_program = program;
}

PageCaptures::~PageCaptures() {
  if (g_running == this) g_running = nullptr;
}

}  // namespace pc

// The page calls this before it drops a module still running (another
// program, or this one started again), as a window closing finishes its
// capture: the GIF so far is completed and offered.
extern "C" EMSCRIPTEN_KEEPALIVE void page_finish_capture() {
  if (pc::g_running) pc::g_running->finish();
}

// The page's screenshot button once the run is over: the frame the canvas
// still shows, the same file the PC's key makes of it during the run.
extern "C" EMSCRIPTEN_KEEPALIVE void page_screenshot() {
  if (const auto frame = pc::canvas_frame()) {
    pc::FileCaptures(pc::g_program, std::make_unique<pc::PageDelivery>()).shoot(*frame);
  }
}
