// pc::run in a web page: the canvas is the machine's one output, and the
// page, not a signal, is what stops a program.
#include <memory>
#include <vector>

#include "display/web/canvas_output.h"
#include "display/core/machine.h"
#include "display/pc.h"
#include "display/core/settings.h"
#include "display/core/text.h"

namespace pc {

int run(const char* program, const std::function<int()>& main_function) {
  Settings settings;
  if (!read_environment_settings(program, settings)) return 2;
  if (!settings.record_dir.empty() || !settings.record_gif.empty()) {
    say(program, "VGA_RECORD: a web page has no files to record into");
    return 2;
  }
  std::vector<std::unique_ptr<Output>> outputs;
  if (!settings.headless) outputs.push_back(std::make_unique<CanvasOutput>());
  Machine machine(program, std::move(settings), std::move(outputs));
  return run_on(machine, main_function);
}

// A page starts a program with no arguments, so there is no --help to give.
int run(const char* program, int, char**, const std::function<int()>& main_function) {
  return run(program, main_function);
}

}  // namespace pc
