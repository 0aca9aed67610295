/*
 * Builds the child's environment and streams, starts it, and listens until it ends or the deadline
 * passes. Of its streams only standard error is kept.
 */
#include "tests/support/run_program.h"

#include <chrono>

#include "os/child_process.h"

extern char** environ;

ProgramRun run_program(const std::string& program, const std::string& folder,
                       const std::map<std::string, std::string>& settings, int timeout_seconds,
                       const std::function<void(pid_t)>& while_running,
                       const std::vector<std::string>& arguments) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    // Every name in `settings` is left out here, even one with an empty value, so the next loop
    // either adds it without a duplicate or leaves it removed.
    if (settings.count(entry.substr(0, entry.find('='))) == 0) environment.push_back(entry);
  }
  for (const auto& [name, value] : settings) {
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  os::ChildSetup setup;
  setup.program = program;
  setup.arguments = arguments;
  setup.environment = std::move(environment);
  setup.folder = folder;
  setup.input = os::Stream::null();
  setup.output = os::Stream::null();
  setup.errors = os::Stream::piped();
  ProgramRun run;
  try {
    os::Child child(setup);
    // Set before the callback runs, so the callback's time counts towards the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    if (while_running) while_running(child.pid());
    const os::Heard heard = child.listen({.deadline = deadline});
    run.exit_status = heard.end.status;
    run.signal = heard.end.signal;
    run.error_output = heard.errors;
  } catch (const os::Failure& failure) {
    // The status stays -1, and the reason stands in for the child's error text.
    run.error_output = failure.what();
  }
  return run;
}
