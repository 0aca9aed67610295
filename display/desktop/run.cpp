// pc::run: the power switch. Reads the settings, builds the outputs they ask
// for, takes Ctrl-C, SIGTERM, SIGHUP and SIGQUIT as a break, and runs the program on the
// machine until it returns or the machine switches off.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "display/files/file_captures.h"
#include "display/files/gif_recorder.h"
#include "display/desktop/help.h"
#include "display/core/machine.h"
#include "display/pc.h"
#include "display/files/png_folder_recorder.h"
#include "display/core/settings.h"
#include "display/core/text.h"
#include "display/sdl/window_output.h"

namespace pc {

namespace {

volatile std::sig_atomic_t g_break_signal = 0;

// A break asks the machine to switch off at its next call, so the window
// closes and the recordings are completed; a second one ends at once (a
// file not yet complete has no name, so it goes with the process).
extern "C" void on_break(int signal_number) {
  if (g_break_signal) _exit(128 + signal_number);
  g_break_signal = signal_number;
}

std::vector<std::unique_ptr<Output>> outputs_for(const char* program, const Settings& settings) {
  std::vector<std::unique_ptr<Output>> outputs;
  if (!settings.headless) outputs.push_back(std::make_unique<WindowOutput>(program, settings.vsync));
  if (!settings.record_dir.empty()) outputs.push_back(std::make_unique<PngFolderRecorder>(settings.record_dir));
  if (!settings.record_gif.empty()) outputs.push_back(std::make_unique<GifRecorder>(settings.record_gif));
  return outputs;
}

}  // namespace

int run(const char* program, const std::function<int()>& main_function) {
  Settings settings;
  if (!read_environment_settings(program, settings)) return 2;
  std::vector<std::unique_ptr<Output>> outputs;
  try {
    outputs = outputs_for(program, settings);
  } catch (const OutputError& refused) {
    say(program, refused.what());
    return 2;
  }
  // Closing the terminal (SIGHUP) and Ctrl-\ (SIGQUIT) are breaks too.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal_number, on_break);
  // Past a file-size limit a write fails and the recording says so, rather
  // than the process dying of the signal.
  std::signal(SIGXFSZ, SIG_IGN);
  FileCaptures captures(program);
  Machine machine(program, std::move(settings), std::move(outputs), &g_break_signal, &captures);
  return run_on(machine, main_function);
}

int run(const char* program, int argc, char** argv, const std::function<int()>& main_function) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(help_text(program).c_str(), stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "%s\n", usage_line(program).c_str());
    return 2;
  }
  return run(program, main_function);
}

}  // namespace pc
