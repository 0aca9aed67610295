// The command line of a program on the desktop: `--help` prints the PC's
// keys, its settings and the exit statuses; the programs take no other
// argument.
#pragma once

#include <optional>
#include <string>

#include "pc/pc.h"

namespace pc {

// One line: how to call the program.
std::string usage_line(const Program& program);
// The whole help text, ending with a newline.
std::string help_text(const Program& program);
// The same for the installed command of its name (the launcher), which
// runs from any folder, on the picture there if there is one, else on ours.
std::string installed_command_help(const Program& program);

// Answers the arguments: the help on standard output (status 0), or an
// argument the program does not take, named in the usage line on standard
// error (status 2). Nothing when there are none: the program is to run.
std::optional<int> answer_arguments(const Program& program, int argc, char** argv);

}  // namespace pc
