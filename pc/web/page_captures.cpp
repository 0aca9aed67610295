#include "pc/web/page_captures.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "pc/core/settings.h"
#include "pc/web/canvas_output.h"

namespace pc {

extern "C" {
// From canvas_library.js: the page takes a copy of the file and offers it
// under its name; and shows a note in its status line.
void canvas_screenshot_saved(const char* path);
void canvas_capture_saved(const char* path);
void canvas_note(const char* line);
}

namespace {

class PageDelivery : public CaptureDelivery {
 public:
  const std::string& folder() const override { return root_; }
  void started(const std::string&) override {}
  void complete(CaptureKind kind, const std::string& path) override {
    if (kind == CaptureKind::screenshot) {
      canvas_screenshot_saved(path.c_str());
    } else {
      canvas_capture_saved(path.c_str());
    }
    // The bytes go, the name stays taken: the numbers go on as in a
    // folder, and the page gives each new module the names offered before.
    (void)::truncate(path.c_str(), 0);
  }

 private:
  const std::string root_ = "/";
};

// The run's captures, for the page to finish when it drops the module; and
// the program, for a screenshot after the run.
PageCaptures* g_running = nullptr;
std::string g_program;
Scale g_scale;  // the size asked for last, for a screenshot after the run too
SharedRecipe g_recipe;  // the run's last, for a screenshot after it too

}  // namespace

void check_page_format(CaptureFormat format) {
  if (format != CaptureFormat::gif && format != CaptureFormat::apng) {
    throw Failure(std::string("VGA_CAPTURE_FORMAT: \"") + name_of(format) + "\" is not made in a web page: gif or apng");
  }
}

PageCaptures::PageCaptures(const std::string& program, CaptureForm form)
    : FileCaptures(program, std::make_unique<PageDelivery>(), Recorder{}, form) {
  g_running = this;
  g_program = program;
  g_scale = form.scale;
  g_recipe = nullptr;
}

PageCaptures::~PageCaptures() {
  if (g_running == this) g_running = nullptr;
}

void PageCaptures::recipe_changed(const SharedRecipe& recipe) {
  g_recipe = recipe;
  FileCaptures::recipe_changed(recipe);
}

void PageCaptures::finish() {
  notes_to([](const std::string& line) { canvas_note(line.c_str()); });
  FileCaptures::finish();
}

}  // namespace pc

// The page calls this before it drops a module still running (another
// program, or this one started again), as a window closing finishes its
// capture: the GIF so far is completed and offered.
extern "C" EMSCRIPTEN_KEEPALIVE void page_finish_capture() {
  if (pc::g_running) pc::g_running->finish();
}

// The page's size choice: VGA_CAPTURE_SIZE's values, for the screenshots
// and captures from now on. Returns the one-line refusal of another, or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_capture_size(const char* value) {
  static std::string error;
  error.clear();
  try {
    const pc::Settings settings =
        pc::read_settings([&](const char* name) { return std::strcmp(name, "VGA_CAPTURE_SIZE") == 0 ? value : nullptr; });
    pc::g_scale = pc::scale_of(settings.capture.size.value_or(pc::CaptureSize::raw));
    if (pc::g_running) pc::g_running->set_scale(pc::g_scale);
  } catch (const pc::Failure& refused) {
    error = refused.what();
  }
  return error.c_str();
}

// The page's screenshot button once the run is over: the frame the canvas
// still shows, the same file the PC's key makes of it during the run.
extern "C" EMSCRIPTEN_KEEPALIVE void page_screenshot() {
  if (const auto frame = pc::canvas_frame()) {
    pc::FileCaptures captures(pc::g_program, std::make_unique<pc::PageDelivery>(), {},
                              pc::CaptureForm{pc::CaptureFormat::gif, pc::g_scale});
    // No machine shows its note now: the page does, as it shows the run's.
    captures.notes_to([](const std::string& line) { pc::canvas_note(line.c_str()); });
    captures.recipe_changed(pc::g_recipe);
    captures.shoot(*frame);
  }
}
