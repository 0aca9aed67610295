#include "pc/desktop/help.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "pc/core/text.h"
#include "pc/desktop/pc_reference.h"
#include "mode13_version.h"

namespace pc {

namespace {

// The options a program takes, each alone on the line; an empty short name
// is none.
struct Option {
  std::string_view short_name, long_name;
  void (*answer)(const Program& program);
};

void print_help(const Program& program) { std::fputs(help_text(program).c_str(), stdout); }

void print_version(const Program& program) { std::printf("%s (mode13) %s\n", program.name, MODE13_VERSION); }

constexpr Option kOptions[] = {
    {"-h", "--help", print_help},
    {"", "--version", print_version},
};

const Option* option_named(std::string_view argument) {
  for (const Option& option : kOptions) {
    if (argument == option.long_name || (!option.short_name.empty() && argument == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

// The entries of a list in two columns, each as "  LABEL  BRIEF"; a label
// too wide for its column has the brief on the lines below it.
// The statuses in a column, each with its line (those said on an earlier
// line left out).
std::string status_list() {
  std::string list;
  for (const PcStatus& status : pc_statuses()) {
    if (status.brief.empty()) continue;
    std::string line = "  " + std::string(status.status);
    line += std::string(7 - line.size(), ' ');
    list += line + std::string(status.brief) + "\n";
  }
  return list;
}

template <typename Entry>
std::string help_list(std::span<const Entry> entries, std::string_view Entry::*label, std::string_view program) {
  constexpr size_t kColumn = 23;
  const std::string indent(kColumn, ' ');
  std::string list;
  for (const Entry& entry : entries) {
    std::string line = "  " + render(entry.*label, Markup::plain, program);
    line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ') : "\n" + indent;
    for (char c : render(entry.brief, Markup::plain, program)) line += c == '\n' ? "\n" + indent : std::string(1, c);
    list += line + "\n";
  }
  return list;
}

}  // namespace

std::string usage_line(const Program& program) {
  std::string line = "usage: " + std::string(program.name) + " [-h | --help | --version]";
  if (program.picture) line += "  (run it in the folder that holds \"" + std::string(program.picture) + "\")";
  return line;
}

namespace {

// The help, given its usage line and where the picture comes from.
std::string help_with(const Program& program, const std::string& usage, const std::string& picture_from) {
  const std::string name = program.name;
  std::string about = name + " runs on an emulated PC with a 320 x 200, 256-colour VGA screen, in a window.\n";
  about += picture_from;
  if (program.end_key) about += "To end it: " + std::string(program.end_key) + " (in the window).\n";
  return usage + "\n" + about +
         "\n"
         "Keys of the PC itself (the program never sees them):\n" +
         help_list(pc_keys(), &PcKey::keys, program.name) +
         "Every other key goes to the program, as on a PC keyboard.\n"
         "\n"
         "Settings (environment variables):\n" +
         help_list(pc_settings(), &PcSetting::syntax, program.name) +
         "\n"
         "Exit status:\n" + status_list();
}

}  // namespace

std::string help_text(const Program& program) {
  std::string picture_from;
  if (program.picture) {
    picture_from = "It reads the picture \"" + std::string(program.picture) + "\" from the current folder.\n";
  }
  return help_with(program, usage_line(program), picture_from);
}

std::string installed_command_help(const Program& program) {
  const std::string name = program.name;
  std::string picture_from;
  if (program.picture) {
    picture_from = "Installed, it runs from any folder: on the picture \"" + std::string(program.picture) +
                   "\" in the current\nfolder where there is one, else on mode13's own (mode13 " + name +
                   " PHOTO spins a photo).\n";
  }
  return help_with(program, "usage: " + name + " [-h | --help | --version]", picture_from);
}

std::optional<int> answer_arguments(const Program& program, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const Option* option = argc == 2 ? option_named(argv[1]) : nullptr;
  if (option) {
    option->answer(program);
    return 0;
  }
  // The first argument that is no option, or the one too many after it.
  const char* unknown = option_named(argv[1]) ? argv[2] : argv[1];
  say(program.name, "unknown argument \"" + std::string(unknown) + "\"; " + usage_line(program));
  return 2;
}

}  // namespace pc
