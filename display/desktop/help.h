// What `PROGRAM --help` prints: the PC's keys, its settings, the exit
// statuses. The programs take no other argument.
#pragma once

#include <string>

namespace pc {

// One line: how to call the program.
std::string usage_line(const std::string& program);
// The whole help text, ending with a newline.
std::string help_text(const std::string& program);

}  // namespace pc
