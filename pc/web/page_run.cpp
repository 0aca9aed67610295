// pc::run in a web page: the canvas is the machine's one output, the page's
// key events its key source, the page's turns its waits, and its captures
// are handed to the page; the page, not a signal, is what stops a program.
#include <cstdlib>
#include <memory>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "pc/core/text.h"
#include "pc/pc.h"
#include "pc/files/loop_cut.h"
#include "pc/files/run_recipe.h"
#include "pc/web/canvas_output.h"
#include "pc/web/page_captures.h"
#include "pc/web/page_keys.h"
#include "pc/web/page_host.h"

namespace pc {

int run(const Program& program, const std::function<int()>& main_function) {
  Settings settings;
  try {
    settings = environment_settings();
    if (!settings.capture.record.path.empty()) {
      throw Failure("VGA_RECORD: a web page has no files to record into");
    }
    check_page_format(settings.capture.format);
  } catch (const Failure& refused) {
    say(program.name, refused.what());
    return 2;
  }
  Devices devices;
  std::unique_ptr<PageKeys> keys;
  if (!settings.headless) {
    auto canvas = std::make_unique<CanvasOutput>();
    keys = std::make_unique<PageKeys>(*canvas);
    devices.outputs.push_back(std::move(canvas));
    devices.key_sources.push_back(keys.get());
    const CaptureSettings& capture = settings.capture;
    devices.captures = std::make_unique<PageCaptures>(
        program.name,
        CaptureForm{capture.format, scale_of(capture.size.value_or(CaptureSize::raw)), capture.replay_seconds});
  }
  // A loop ends the run where the picture would start again, as on the
  // desktop; the page has no recordings to cut.
  if (settings.capture.loop) devices.outputs.push_back(std::make_unique<LoopCut>(*settings.capture.loop, std::vector<std::unique_ptr<Output>>{}));
  // The page's files carry their recipe as the desktop's do: the picture
  // the page wrote for the program, the settings it was given.
  try {
    devices.recipe = run_recipe(program, settings, [](const char* name) { return std::getenv(name); },
                                PicturePacking::when_written);
  } catch (const Failure&) {
    // A picture too large for a recipe: files without one, the run goes on.
  }
  PageHost turns;
  Machine machine(program.name, std::move(settings), std::move(devices), turns);
  return run_on(machine, main_function);
}

// A page starts a program with no arguments, so there is no --help to give.
int run(const Program& program, int, char**, const std::function<int()>& main_function) {
  return run(program, main_function);
}

}  // namespace pc
