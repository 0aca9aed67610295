// pc::run: the power switch. Reads the settings, builds the outputs they ask
// for, takes Ctrl-C, SIGTERM, SIGHUP and SIGQUIT as a break, and runs the
// program on the machine until it returns or the machine switches off.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/files/file_captures.h"
#include "pc/files/loop_cut.h"
#include "pc/files/recorders.h"
#include "pc/desktop/dropped_photo.h"
#include "pc/desktop/help.h"
#include "pc/desktop/recipes.h"
#include "pc/core/machine.h"
#include "pc/pc.h"
#include "pc/files/png_folder_recorder.h"
#include "pc/core/settings.h"
#include "pc/core/text.h"
#include "pc/sdl/window_output.h"
#include "os/standard_streams.h"

namespace pc {

namespace {

volatile std::sig_atomic_t g_break_signal = 0;

// A break only raises the flag: the machine looks at it at every call and in
// every wait, and switches off, so the window closes and the recordings are
// completed. A second break finds the flag raised and changes nothing.
extern "C" void on_break(int signal_number) {
  if (!g_break_signal) g_break_signal = signal_number;
}

// The folder the screenshots and captures go to, ending with '/'; empty
// for the current folder. One that is not there is refused at the start,
// not at the first screenshot, and headless too, where no key can take one.
std::string captures_folder(const Settings& settings) {
  const std::string& folder = settings.captures_dir;
  if (folder.empty()) return folder;
  // A missing folder is said as such: "not a folder" reads as a file in the way.
  std::error_code error;
  const auto type = std::filesystem::status(folder, error).type();
  if (type == std::filesystem::file_type::not_found) throw Failure("VGA_CAPTURES: " + folder + ": no such folder");
  if (error) throw Failure("VGA_CAPTURES: " + folder + ": " + error.message());
  if (type != std::filesystem::file_type::directory) throw Failure("VGA_CAPTURES: " + folder + " is not a folder");
  return folder.back() == '/' ? folder : folder + "/";
}

// The window is an output and the key source; the screenshot and capture
// keys come only through it.
Devices devices_for(const Program& program, const Settings& settings) {
  Devices devices;
  const std::string captures = captures_folder(settings);
  if (!settings.headless) {
    auto window = std::make_unique<WindowOutput>(program.name, program.end_key ? program.end_key : "",
                                                 settings.picture_name, settings.vsync, settings.aspect);
    devices.key_sources.push_back(window.get());
    devices.outputs.push_back(std::move(window));
    devices.captures = std::make_unique<FileCaptures>(
        program.name, captures, FileCaptures::Recorder{},
        CaptureForm{settings.capture.format, settings.capture.key_scale(), settings.capture.replay_seconds});
    if (!settings.converter.empty() && program.picture) {
      devices.take_dropped = [converter = settings.converter, picture = std::string(program.picture)](
                                 const std::string& photo) { return convert_dropped(converter, photo, picture); };
    }
  }
  std::vector<std::unique_ptr<Output>> recorders;
  const RecordTarget& record = settings.capture.record;
  if (record.format) {
    recorders.push_back(make_recorder(*record.format, record.path, settings.capture.record_scale()));
  } else if (!record.path.empty()) {
    recorders.push_back(std::make_unique<PngFolderRecorder>(record.path, settings.capture.record_scale()));
  }
  // A loop is cut in front of the recorders; the window shows the run as
  // it goes.
  if (settings.capture.loop) {
    const int step = record.format == CaptureFormat::gif ? 2 : 1;  // a GIF takes every other frame
    devices.outputs.push_back(std::make_unique<LoopCut>(*settings.capture.loop, std::move(recorders), step));
  } else {
    for (auto& recorder : recorders) devices.outputs.push_back(std::move(recorder));
  }
  return devices;
}

// Headless, a program that ends on a key ends only on a scripted one.
bool runs_until_stopped(const Program& program, const Settings& settings) {
  if (!settings.headless || settings.frames || settings.capture.loop || !program.end_key) return false;
  const auto ends = [&](const ScriptItem& item) {
    for (const int code : item.scan_codes) {
      if (code == program.end_scan_code) return true;
    }
    for (const int code : item.console_codes) {
      if (code == program.end_console_code) return true;
    }
    return false;
  };
  return std::none_of(settings.keys.begin(), settings.keys.end(), ends);
}

// The program again, from the start, on the picture made from a dropped
// photo: a process of its own, as a program starts, with the photo's name
// for the title. Its recording is complete, and a new one would be refused
// its name. Whatever else the run holds (the launcher's private folder and
// the helper waiting on it) goes on to the new one.
int start_again(char** argv, const std::string& photo) {
  setenv("VGA_PICTURE_NAME", std::filesystem::path(photo).filename().c_str(), 1);
  unsetenv("VGA_RECORD");
  unsetenv("VGA_REPLAY");
  execv("/proc/self/exe", argv);
  say(argv[0], std::string("cannot start again: ") + std::strerror(errno));
  return 1;
}

int run(const Program& program, char** argv, const std::function<int()>& main_function) {
  // A malformed setting, or a recording refused before the first frame.
  Settings settings;
  Devices devices;
  Environment env = [](const char* name) { return std::getenv(name); };
  std::optional<Recipe> replay;
  try {
    replay = asked_replay(program, env);
    if (replay) env = replay_environment(env, *replay);
  } catch (const Failure& refused) {
    say(program.name, refused.what());
    return 1;
  }
  try {
    settings = read_settings(env);
    devices = devices_for(program, settings);
  } catch (const Failure& refused) {
    say(program.name, refused.what());
    return 2;
  }
  try {
    devices.recipe = recipe_of_run(program, settings, env, replay);
  } catch (const Failure& refused) {
    say(program.name, refused.what());
    return 1;
  }
  devices.replay = std::move(replay);
  // Said, not refused: a pipeline may stop such a run with a signal. Said
  // once the run is under way: a program that cannot start says only why.
  if (runs_until_stopped(program, settings)) {
    devices.under_way_notice = "runs until stopped: set VGA_FRAMES=N to end after N frames";
  }
  // Closing the terminal (SIGHUP) and Ctrl-\ (SIGQUIT) are breaks too.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal_number, on_break);
  // Past a file-size limit a write fails and the recording says so, rather
  // than the process dying of the signal.
  std::signal(SIGXFSZ, SIG_IGN);
  Machine machine(program.name, std::move(settings), std::move(devices), sleeping_host(), &g_break_signal);
  const int status = run_on(machine, main_function);
  if (!machine.restart_on().empty() && argv != nullptr && status == 0) return start_again(argv, machine.restart_on());
  return status;
}

}  // namespace

int run(const Program& program, const std::function<int()>& main_function) {
  return run(program, nullptr, main_function);
}

int run(const Program& program, int argc, char** argv, const std::function<int()>& main_function) {
  if (!os::open_missing_standard_streams()) return 1;
  if (const auto answered = answer_arguments(program, argc, argv)) return *answered;
  return run(program, argv, main_function);
}

}  // namespace pc
