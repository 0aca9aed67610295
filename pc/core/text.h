// Small pieces of text handling that the PC's parts share.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "os/printable_line.h"

namespace pc {

// One line to standard error after the program's name, as "PROGRAM: LINE":
// the shape of everything the PC has to say. A setting's value or a name in
// it may hold a line break or a terminal's escape: it is shown escaped.
inline void say(const std::string& program, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), os::printable_line(line).c_str());
}

// A letter in lower case; anything else as it is.
inline char lower_case(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace pc
