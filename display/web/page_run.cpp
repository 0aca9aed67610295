// pc::run in a web page: the canvas is the machine's one output, the page's
// key events its key source, the page's turns its waits, and its captures
// are handed to the page; the page, not a signal, is what stops a program.
#include <memory>

#include "display/core/machine.h"
#include "display/core/settings.h"
#include "display/core/text.h"
#include "display/pc.h"
#include "display/web/canvas_output.h"
#include "display/web/page_captures.h"
#include "display/web/page_keys.h"
#include "display/web/page_turns.h"

namespace pc {

int run(const Program& program, const std::function<int()>& main_function) {
  Settings settings;
  try {
    settings = environment_settings();
    if (!settings.capture.record.path.empty()) {
      throw Failure("VGA_RECORD: a web page has no files to record into");
    }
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
    devices.captures = std::make_unique<PageCaptures>(program.name);
  }
  PageTurns turns;
  Machine machine(program.name, std::move(settings), std::move(devices), turns);
  return run_on(machine, main_function);
}

// A page starts a program with no arguments, so there is no --help to give.
int run(const Program& program, int, char**, const std::function<int()>& main_function) {
  return run(program, main_function);
}

}  // namespace pc
