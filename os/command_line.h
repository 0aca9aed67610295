// A tool's command line read a word at a time, an option's value being the
// word after it; a mistake in it is a UsageError, which the tool answers
// with its usage line and status 2.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace os {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// True when the command line is only --help (or -h): the usage line and
// what the tool does have then been written to standard output, and the
// tool ends with status 0.
inline bool answered_help(int argc, char** argv, const char* usage, const char* about) {
  if (argc != 2) return false;
  const std::string_view word = argv[1];
  if (word != "--help" && word != "-h") return false;
  std::fputs(usage, stdout);
  std::fputs(about, stdout);
  return true;
}

class CommandLine {
 public:
  CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Moves on to the next word (the first, at the first call); false past
  // the last.
  bool next() { return ++at_ < argc_; }
  std::string word() const { return argv_[at_]; }
  // The value of the option that is the word now: the word after it, which
  // is then passed over.
  std::string value() {
    if (at_ + 1 >= argc_) throw UsageError(word() + " needs a value");
    return argv_[++at_];
  }

 private:
  int argc_;
  char** argv_;
  int at_ = 0;  // argv_[0] is the tool's own name
};

}  // namespace os
