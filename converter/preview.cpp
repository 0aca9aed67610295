#include "converter/preview.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>

#include "formats/file_bytes.h"
#include "os/child_process.h"
#include "programs/descriptions.h"

extern char** environ;

namespace pictures {

namespace {

namespace fs = std::filesystem;

// A folder of our own for the program's run, taken away however it ends.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (fs::temp_directory_path() / "mode13-preview-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the preview");
    path_ = pattern;
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// While the program runs, a break or a hang-up is handed on to it and
// taken again once its folder is gone.
volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_signal = 0;
constexpr int kBreaks[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class BreaksHandedOn {
 public:
  BreaksHandedOn() {
    struct sigaction action {};
    action.sa_handler = [](int signal) {
      g_signal = signal;
      if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
    };
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kBreaks); ++i) sigaction(kBreaks[i], &action, &before_[i]);
  }
  BreaksHandedOn(const BreaksHandedOn&) = delete;
  BreaksHandedOn& operator=(const BreaksHandedOn&) = delete;
  ~BreaksHandedOn() {
    for (std::size_t i = 0; i < std::size(kBreaks); ++i) sigaction(kBreaks[i], &before_[i], nullptr);
  }
  // Ends the process by the signal that came, as it would have without us.
  static void take_any() {
    if (g_signal == 0) return;
    signal(g_signal, SIG_DFL);
    raise(g_signal);
  }

 private:
  struct sigaction before_[std::size(kBreaks)] {};
};

// Runs `program` headless in `folder`, its messages into `log`; the first
// line of them when it fails.
void run_headless(const fs::path& program, const fs::path& folder, const fs::path& made, const fs::path& log) {
  std::vector<std::string> settings = {"VGA_HEADLESS=1", "VGA_FRAMES=" + std::to_string(kPreviewFrames),
                                       "VGA_RECORD=" + made.string()};
  for (char** at = environ; *at != nullptr; ++at) {
    const std::string setting = *at;
    if (setting.rfind("VGA_", 0) != 0) settings.push_back(setting);  // the user's own VGA_ settings are not the preview's
  }
  const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log_fd < 0) throw std::runtime_error("cannot run " + program.string() + " for the preview: cannot write its log");
  os::ChildSetup setup;
  setup.program = program.string();
  setup.environment = std::move(settings);
  setup.folder = folder.string();
  setup.input = os::Stream::null();
  setup.output = setup.errors = os::Stream::given(log_fd);
  const BreaksHandedOn breaks;
  std::optional<os::Child> child;
  try {
    child.emplace(setup);
  } catch (const os::Failure&) {
  }
  close(log_fd);
  if (!child) throw std::runtime_error("cannot run " + program.string() + " for the preview");
  g_child = child->pid();
  if (g_signal != 0) kill(child->pid(), g_signal);
  const os::ChildEnd end = child->wait();
  g_child = 0;
  if (g_signal != 0) throw std::runtime_error("the preview was broken off");
  if (!end.succeeded()) {
    std::string said;
    try {
      const std::vector<std::uint8_t> bytes = load_file(log, 4096);
      said.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\n'));
    } catch (const std::exception&) {
    }
    throw std::runtime_error(program.filename().string() + " could not make the preview" +
                             (said.empty() ? std::string() : ": " + said));
  }
}

}  // namespace

std::vector<std::uint8_t> preview_animation(const std::vector<std::uint8_t>& picture, Target target,
                                            const fs::path& programs, const std::string& extension) {
  if (target == Target::png) throw std::invalid_argument("a preview is of a CEL or PCX picture");
  std::vector<std::uint8_t> animation;
  {
    const RunFolder folder;
    // Each program reads its picture by this name from the folder it runs in.
    const ::programs::Description& program = target == Target::cel ? ::programs::rotate : ::programs::torvex;
    save_file(folder.path() / program.picture, picture);
    const fs::path made = folder.path() / ("preview" + extension);
    try {
      run_headless(programs / program.name, folder.path(), made, folder.path() / "log.txt");
      animation = load_file(made);
    } catch (...) {
      if (g_signal == 0) throw;
    }
  }
  BreaksHandedOn::take_any();
  return animation;
}

}  // namespace pictures
