// mode13 [rotate|torvex] [PHOTO]: runs a demo the way a desktop program
// runs, from anywhere. The programs read their picture from the current
// folder, so each run gets a fresh private folder holding it; what the user
// makes (screenshots, captures, recordings) goes to the user's own folders.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

#include "pc/desktop/converter_child.h"
#include "pc/desktop/help.h"
#include "pc/desktop/pc_reference.h"
#include "launcher/failure_box.h"
#include "launcher/private_folder.h"
#include "launcher/programs.h"
#include "launcher/replay.h"
#include "launcher/request.h"
#include "launcher/user_folders.h"
#include "mode13_version.h"
#include "os/child_process.h"
#include "os/printable_line.h"
#include "os/standard_streams.h"

namespace {

namespace fs = std::filesystem;

// How to call it, with the programs it runs: "[rotate|torvex]".
std::string usage() {
  std::string choice = "[";
  for (const launcher::Program& program : launcher::programs()) {
    if (choice.size() > 1) choice += '|';
    choice += program.name;
  }
  choice += ']';
  std::string text = "usage: mode13 [--captures-to-pictures] [--from-menu] ";
  text += choice;
  text += " [--] [PHOTO]\n       mode13 ";
  text += choice;
  text += " --help\n       mode13 --list | --version\n";
  return text;
}

constexpr const char* kHelp =
    "Runs a demo (rotate unless named) in a fresh private folder holding its\n"
    "picture, ours or PHOTO converted by mode13-picture (PNG, JPEG, GIF, WebP,\n"
    "HEIC, AVIF, BMP, TGA, TIFF, CEL or PCX), and removes the folder when the\n"
    "program ends. A photo dropped on the window is converted and spun in turn.\n"
    "A screenshot, capture or recording of ours runs again from where it starts.\n"
    "Screenshots (Ctrl+F5) and captures (Ctrl+Shift+F5, Ctrl+F9) go to the\n"
    "current folder when it is writable, else to the pictures folder (xdg-user-dir\n"
    "PICTURES, else $HOME); VGA_CAPTURES=DIR names another. A relative\n"
    "VGA_RECORD is taken from the current folder. The keys and the other\n"
    "settings are the programs' own (mode13 rotate --help).\n"
    "  --captures-to-pictures  captures to the pictures folder in any case\n"
    "  --from-menu             as the menu entries start it: a failure is shown\n"
    "                          in a message box too, when standard error is not\n"
    "                          a terminal\n"
    "  --list                  the programs, one a line\n"
    "  --help, -h              this text; after a program, the program's own\n"
    "  --version               the version\n"
    "  --                      ends the options: a photo after it may begin with -\n";

// The exit statuses, the program's from the PC's table, in lines of at
// most 78 columns as the rest of the help.
std::string exit_status_help() {
  const std::string sentence = "Exit status: the program's own (" + pc::status_words() +
                               "); 1 when its picture cannot be made, 2 for wrong arguments.";
  std::string text, line;
  for (std::size_t at = 0; at < sentence.size();) {
    const std::size_t space = std::min(sentence.find(' ', at), sentence.size());
    const std::string word = sentence.substr(at, space - at);
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = space + 1;
  }
  return text + line + "\n";
}

using launcher::Asked;
using launcher::Program;
using launcher::Request;
using launcher::UsageError;

// mode13-picture failed and has said why itself, in these lines.
struct ConversionFailed {
  std::string said;
};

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
// are passed on as they come, as ours.
void convert_photo(const fs::path& own, const std::string& photo_given, const std::string& photo,
                   const fs::path& picture) {
  std::string pending;
  std::string told;
  const auto pass_on = [&](std::string line) {
    line = as_ours(std::move(line), photo_given, photo);
    std::fwrite(line.data(), 1, line.size(), stderr);
    told += line;
  };
  const os::Listening listening{.most_errors = 0, .on_errors = [&](std::string_view piece) {
                                  pending += piece;
                                  for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                                    pass_on(pending.substr(0, end + 1));
                                    pending.erase(0, end + 1);
                                  }
                                }};
  const os::ChildSetup converter = pc::converter_child((own / "mode13-picture").string(), {photo, picture.string()});
  const os::Heard heard = os::run_child(converter, listening);
  if (!pending.empty()) pass_on(pending);
  if (heard.end.succeeded()) return;
  // A converter that died saying nothing still leaves a reason.
  if (told.empty()) {
    pass_on("mode13: " + os::printable_line(photo_given) + ": could not be converted (mode13-picture " +
            heard.end.said() + " without a word)\n");
  }
  throw ConversionFailed{std::move(told)};
}

void set(const char* name, const std::string& value) {
  if (setenv(name, value.c_str(), 1) != 0) throw std::runtime_error(std::string("cannot set ") + name);
}

// Only the folders and the picture's name change: everything else in the
// environment is the user's, passed on as it is.
void settings_for_the_program(const fs::path& own, const std::optional<fs::path>& start, const Request& request) {
  const auto env = [](const char* name) { return std::getenv(name); };
  const char* captures = std::getenv("VGA_CAPTURES");
  if (captures != nullptr && captures[0] != '\0') {
    set("VGA_CAPTURES", launcher::from_start(start, captures, "VGA_CAPTURES"));
  } else {
    set("VGA_CAPTURES", launcher::captures_folder(start, request.captures_to_pictures, env).string());
  }
  if (const char* record = std::getenv("VGA_RECORD")) {
    set("VGA_RECORD", launcher::from_start(start, record, "VGA_RECORD"));
  }
  // The window's title names a photo by the name it had; our own picture
  // needs no name.
  if (request.photo) {
    set("VGA_PICTURE_NAME", fs::path(*request.photo).filename().string());
  } else {
    unsetenv("VGA_PICTURE_NAME");
  }
  // A photo dropped on the window goes through the converter, as one given here.
  set("VGA_CONVERTER", (own / "mode13-picture").string());
}

[[noreturn]] void exec_program(const fs::path& executable, const Program& program,
                               const std::vector<std::string_view>& arguments) {
  std::vector<std::string> words = {program.name};
  words.insert(words.end(), arguments.begin(), arguments.end());
  os::become(executable.string(), words);
  throw std::runtime_error("cannot run " + executable.string() + ": " + std::strerror(errno));
}

[[noreturn]] void run(const Request& request) {
  // A start folder that was deleted matters only to what is named from it.
  std::error_code error;
  std::optional<fs::path> start = fs::current_path(error);
  if (error) start.reset();
  const std::optional<launcher::Replay> replay =
      request.photo ? launcher::replay_of(*request.photo, launcher::from_start(start, *request.photo, *request.photo),
                                          request.program)
                    : std::nullopt;
  const Program& program =
      replay ? *replay->program : request.program ? *request.program : launcher::programs().front();
  const fs::path own = launcher::own_folder();
  const fs::path executable = launcher::program_executable(own, program);
  if (request.asked == Asked::help) exec_program(executable, program, {"--help"});
  const std::optional<fs::path> ours =
      request.photo ? std::nullopt : std::optional(launcher::our_picture(own, program));

  launcher::PrivateFolder folder(program.name);
  const fs::path picture = folder.path() / program.picture;
  if (replay) {
    // Set after the settings below, which would name the file as a photo.
  } else if (request.photo) {
    convert_photo(own, *request.photo, launcher::from_start(start, *request.photo, *request.photo), picture);
  } else {
    fs::copy_file(*ours, picture, error);
    if (error) throw std::runtime_error("cannot copy " + ours->string() + ": " + error.message());
  }
  settings_for_the_program(own, start, request);
  // A recipe to run is named as FILE: one in the environment would be
  // looked for in the private folder, and was never meant for our picture.
  if (replay) {
    launcher::prepare_replay(*replay, folder.path());
  } else {
    unsetenv("VGA_REPLAY");
  }
  if (chdir(folder.path().c_str()) != 0) {
    throw std::runtime_error("cannot enter " + folder.path().string() + ": " + std::strerror(errno));
  }
  folder.hand_over_to_program();
  exec_program(executable, program, {});
}

// Typed as `rotate` or `torvex`, the command installed on the PATH: in a
// folder holding the program's picture the program runs on it there, as
// it always did, and takes its own arguments; anywhere else it runs as
// `mode13 rotate` does, on ours.
[[noreturn]] void run_as_command(const Program& program, const std::vector<std::string_view>& words) {
  // Its help says where this command finds the picture; the program's
  // own would send the user to the folder that holds it.
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    std::fputs(pc::installed_command_help(program.for_the_pc()).c_str(), stdout);
    std::exit(0);
  }
  std::error_code error;
  const bool picture_here =
      fs::symlink_status(program.picture, error).type() != fs::file_type::not_found;
  if (picture_here || !words.empty()) {
    exec_program(launcher::program_executable(launcher::own_folder(), program), program, words);
  }
  std::fprintf(stderr, "%s: no \"%s\" in the current folder: spinning mode13's own, as mode13 %s does\n",
               program.name, program.picture, program.name);
  Request request;
  request.program = &program;
  run(request);
}

}  // namespace

int main(int argc, char** argv) {
  if (!os::open_missing_standard_streams()) return 1;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const Program* command = argc > 0 ? launcher::find_program(fs::path(argv[0]).filename().string()) : nullptr;
  const bool from_menu = command == nullptr && std::find(words.begin(), words.end(), "--from-menu") != words.end();
  const std::string speaker = command ? command->name : "mode13";
  std::string title = speaker;
  // What standard error was told, shown again where a desktop user sees it.
  const auto failed = [&](int status, std::string said) {
    if (!said.empty() && said.back() == '\n') said.pop_back();
    if (launcher::failure_box_wanted(from_menu)) launcher::show_failure_box(title, said);
    return status;
  };
  try {
    if (command) run_as_command(*command, words);
    const Request request = launcher::parse(words);
    if (request.asked == Asked::version) {
      std::printf("mode13 (mode13) %s\n", MODE13_VERSION);
      return 0;
    }
    if (request.asked == Asked::list) {
      for (const Program& program : launcher::programs()) std::printf("%s  %s\n", program.name, program.summary);
      return 0;
    }
    if (request.asked == Asked::help && request.program == nullptr) {
      std::fputs(usage().c_str(), stdout);
      std::fputs(kHelp, stdout);
      std::fputs(exit_status_help().c_str(), stdout);
      return 0;
    }
    title = request.program ? request.program->name : launcher::programs().front().name;
    run(request);
  } catch (const UsageError& wrong) {
    const std::string line = "mode13: " + os::printable_line(wrong.what()) + "\n";
    std::fprintf(stderr, "%s%s", line.c_str(), usage().c_str());
    return failed(2, line);
  } catch (const ConversionFailed& conversion) {
    return failed(1, conversion.said);
  } catch (const std::exception& failure) {
    const std::string line = speaker + ": " + os::printable_line(failure.what()) + "\n";
    std::fputs(line.c_str(), stderr);
    return failed(1, line);
  }
}
