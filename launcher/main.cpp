// mode13 [rotate|torvex] [PHOTO]: runs a demo the way a desktop program
// runs, from anywhere. The programs read their picture from the current
// folder, so each run gets a fresh private folder holding it; what the user
// makes (screenshots, captures, recordings) goes to the user's own folders.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "launcher/failure_box.h"
#include "launcher/private_folder.h"
#include "launcher/user_folders.h"
#include "mode13_version.h"
#include "tools/command_line/one_line.h"
#include "tools/command_line/standard_streams.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* picture;  // the file it reads from the current folder
  const char* summary;
};

constexpr Program kPrograms[] = {
    {"rotate", "Q'Varen.Cel", "a picture spinning as it grows and shrinks; releasing Esc ends it"},
    {"torvex", "texture.PCX", "a texture tile spinning as it grows and shrinks; typing q ends it"},
};

constexpr const char* kUsage =
    "usage: mode13 [--captures-to-pictures] [--from-menu] [rotate|torvex] [PHOTO]\n"
    "       mode13 --list | --help | --version\n";

constexpr const char* kHelp =
    "Runs a demo (rotate unless named) in a fresh private folder holding its\n"
    "picture, ours or PHOTO converted by mode13-picture (PNG, JPEG, GIF, WebP,\n"
    "HEIC, AVIF, BMP, TGA, TIFF, CEL or PCX), and removes the folder when the\n"
    "program ends.\n"
    "Screenshots (Ctrl+F5) and GIF captures (Ctrl+Shift+F5) go to the current\n"
    "folder when it is writable, else to the pictures folder (xdg-user-dir\n"
    "PICTURES, else $HOME); VGA_CAPTURES=DIR names another. A relative\n"
    "VGA_RECORD is taken from the current folder. The keys and the other\n"
    "settings are the programs' own (rotate --help).\n"
    "  --captures-to-pictures  captures to the pictures folder in any case\n"
    "  --from-menu             as the menu entries start it: a failure is shown\n"
    "                          in a message box too, when standard error is not\n"
    "                          a terminal\n"
    "  --list                  the programs, one a line\n"
    "  --help                  this text\n"
    "  --version               the version\n"
    "Exit status: the program's own (0 ended, 1 a failure, 2 a malformed setting,\n"
    "130 Ctrl+C, 129 SIGHUP, 131 SIGQUIT, 143 SIGTERM); 1 when its picture cannot\n"
    "be made, 2 for wrong arguments.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// mode13-picture failed and has said why itself, in these lines.
struct ConversionFailed {
  std::string said;
};

struct Request {
  const Program* program = &kPrograms[0];
  std::optional<std::string> photo;
  bool captures_to_pictures = false;
};

const Program* find_program(std::string_view name) {
  for (const Program& program : kPrograms) {
    if (name == program.name) return &program;
  }
  return nullptr;
}

Request parse(const std::vector<std::string_view>& words) {
  Request request;
  std::vector<std::string_view> names;
  for (std::string_view word : words) {
    if (word == "--captures-to-pictures") {
      request.captures_to_pictures = true;
    } else if (word == "--from-menu") {
      // Read by main before the words are judged, so a wrong one is shown too.
    } else if (word.size() > 1 && word[0] == '-') {
      throw UsageError("unknown option " + std::string(word));
    } else {
      names.push_back(word);
    }
  }
  if (names.size() > 2) throw UsageError("give at most a program and a photo");
  if (!names.empty()) {
    request.program = find_program(names[0]);
    if (request.program == nullptr) {
      throw UsageError("no program " + std::string(names[0]) + " (mode13 --list names them)");
    }
  }
  if (names.size() == 2) request.photo = std::string(names[1]);
  return request;
}

// The programs and pictures are found from where the launcher itself is, so
// that an install under any prefix, or in a DESTDIR, works as it stands.
fs::path own_folder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find where mode13 is installed: " + error.message());
  return self.parent_path();
}

// The picture as installed, else as a build tree lays it out.
fs::path find_picture(const fs::path& own, const Program& program) {
  for (const char* relative : {MODE13_DATA_FROM_GAMES, MODE13_BUILD_DATA_FROM_BIN}) {
    const fs::path candidate = (own / relative / program.picture).lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  throw std::runtime_error(std::string("cannot find ") + program.picture + " in " +
                           (own / MODE13_DATA_FROM_GAMES).lexically_normal().string());
}

// A line of the converter's, said as the launcher's: the user ran mode13
// and gave the photo's name as they typed it, not as the converter got it.
std::string as_ours(std::string line, const std::string& photo_given, const std::string& photo_passed) {
  const std::string theirs = "mode13-picture: ";
  const std::string ours = "mode13: ";
  if (line.rfind(theirs, 0) != 0) return line;
  line.replace(0, theirs.size(), ours);
  const std::string named = photo_passed + ": ";
  if (line.compare(ours.size(), named.size(), named) == 0) line.replace(ours.size(), photo_passed.size(), photo_given);
  return line;
}

// Runs mode13-picture, which names what it could not do itself: its lines
// are passed on as they come, as ours. It must not outlive the launcher: a
// SIGTERM to the launcher alone (a desktop ending its session, `kill`)
// would leave it converting into a folder already removed, and talking to
// a terminal that has moved on.
void convert_photo(const fs::path& own, const std::string& photo_given, const std::string& photo,
                   const fs::path& picture) {
  const std::string converter = (own / "mode13-picture").string();
  std::vector<std::string> words = {converter, photo, picture.string()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int said[2];
  if (pipe2(said, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  const pid_t launcher = getpid();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot run " + converter + ": " + std::strerror(errno));
  if (child == 0) {
    // The launcher may already have gone before the request took hold.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != launcher) _exit(1);
    dup2(said[1], STDERR_FILENO);
    execv(converter.c_str(), argv.data());
    const int failed = errno;
    const char* parts[] = {"mode13: cannot run ", converter.c_str(), ": ", std::strerror(failed), "\n"};
    for (const char* text : parts) {
      if (write(STDERR_FILENO, text, std::strlen(text)) < 0) break;
    }
    _exit(1);
  }
  close(said[1]);
  std::string pending;
  std::string told;
  const auto pass_on = [&](std::string line) {
    line = as_ours(std::move(line), photo_given, photo);
    std::fwrite(line.data(), 1, line.size(), stderr);
    told += line;
  };
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(said[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      pass_on(pending.substr(0, end + 1));
      pending.erase(0, end + 1);
    }
  }
  if (!pending.empty()) pass_on(pending);
  close(said[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  // A converter that died saying nothing still leaves a reason.
  if (told.empty()) {
    pass_on("mode13: " + tools::one_line(photo_given) + ": could not be converted (mode13-picture ended without a word)\n");
  }
  throw ConversionFailed{std::move(told)};
}

void set(const char* name, const std::string& value) {
  if (setenv(name, value.c_str(), 1) != 0) throw std::runtime_error(std::string("cannot set ") + name);
}

// Only the folders change: everything else in the environment is the
// user's, passed on as it is.
void settings_for_the_program(const fs::path& start, const Request& request) {
  const auto env = [](const char* name) { return std::getenv(name); };
  const char* captures = std::getenv("VGA_CAPTURES");
  if (captures != nullptr && captures[0] != '\0') {
    set("VGA_CAPTURES", launcher::from_start(start, captures));
  } else {
    set("VGA_CAPTURES", launcher::captures_folder(start, request.captures_to_pictures, env).string());
  }
  if (const char* record = std::getenv("VGA_RECORD")) set("VGA_RECORD", launcher::from_start(start, record));
}

[[noreturn]] void run(const Request& request) {
  const Program& program = *request.program;
  const fs::path own = own_folder();
  const fs::path executable = own / program.name;
  if (access(executable.c_str(), X_OK) != 0) {
    throw std::runtime_error("cannot run " + executable.string() + ": " + std::strerror(errno));
  }
  std::error_code error;
  const fs::path start = fs::current_path(error);
  if (error) throw std::runtime_error("cannot tell the current folder: " + error.message());
  const std::optional<fs::path> ours = request.photo ? std::nullopt : std::optional(find_picture(own, program));

  launcher::PrivateFolder folder(program.name);
  const fs::path picture = folder.path() / program.picture;
  if (request.photo) {
    convert_photo(own, *request.photo, launcher::from_start(start, *request.photo), picture);
  } else {
    fs::copy_file(*ours, picture, error);
    if (error) throw std::runtime_error("cannot copy " + ours->string() + ": " + error.message());
  }
  settings_for_the_program(start, request);
  if (chdir(folder.path().c_str()) != 0) {
    throw std::runtime_error("cannot enter " + folder.path().string() + ": " + std::strerror(errno));
  }
  folder.hand_over_to_program();
  char* const argv[] = {const_cast<char*>(program.name), nullptr};
  execv(executable.c_str(), argv);
  throw std::runtime_error("cannot run " + executable.string() + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  if (!tools::open_missing_standard_streams()) return 1;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::printf("mode13 %s\n", MODE13_VERSION);
    return 0;
  }
  if (words.size() == 1 && words[0] == "--list") {
    for (const Program& program : kPrograms) std::printf("%s  %s\n", program.name, program.summary);
    return 0;
  }
  const bool from_menu = std::find(words.begin(), words.end(), "--from-menu") != words.end();
  std::string title = "mode13";
  // What standard error was told, shown again where a desktop user sees it.
  const auto failed = [&](int status, std::string said) {
    if (!said.empty() && said.back() == '\n') said.pop_back();
    if (launcher::failure_box_wanted(from_menu)) launcher::show_failure_box(title, said);
    return status;
  };
  try {
    const Request request = parse(words);
    title = request.program->name;
    run(request);
  } catch (const UsageError& wrong) {
    const std::string line = "mode13: " + tools::one_line(wrong.what()) + "\n";
    std::fprintf(stderr, "%s%s", line.c_str(), kUsage);
    return failed(2, line);
  } catch (const ConversionFailed& conversion) {
    return failed(1, conversion.said);
  } catch (const std::exception& failure) {
    const std::string line = "mode13: " + tools::one_line(failure.what()) + "\n";
    std::fputs(line.c_str(), stderr);
    return failed(1, line);
  }
}
