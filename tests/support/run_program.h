// Running one of the built programs as a child process, the way a user
// would: in a chosen folder, with chosen VGA_* settings, capturing its exit
// status and standard error.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ProgramRun {
  int exit_status = -1;   // the status it exited with; -1 when killed by a signal
  int signal = 0;         // the signal that ended it, if any
  std::string error_output;
};

// Runs `program` with `arguments` (none by default) in `folder`, with the current environment
// plus `settings` (a value of "" removes that variable). Gives up after
// `timeout_seconds` and kills the child. `while_running`, when given, is
// called with the child's pid once it has started, before its end is awaited
// (to send it a signal, say).
ProgramRun run_program(const std::string& program, const std::string& folder,
                       const std::map<std::string, std::string>& settings, int timeout_seconds = 60,
                       const std::function<void(pid_t)>& while_running = {},
                       const std::vector<std::string>& arguments = {});
