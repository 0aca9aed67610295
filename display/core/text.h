// Small pieces of text handling that the PC's parts share.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

namespace pc {

// One line to standard error after the program's name, as "PROGRAM: LINE":
// the shape of everything the PC has to say.
inline void say(const std::string& program, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
}

// A letter in lower case; anything else as it is.
inline char lower_case(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace pc
