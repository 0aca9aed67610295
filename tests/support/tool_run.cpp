/*
 * Runs a tool through os::run_child with both output streams piped, and copies its status and
 * texts into the result.
 */
#include "tests/support/tool_run.h"

#include "os/child_process.h"

ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments) {
  os::ChildSetup setup;
  setup.program = tool;
  setup.arguments = arguments;
  setup.output = os::Stream::piped();
  setup.errors = os::Stream::piped();
  ToolRun run;
  try {
    const os::Heard heard = os::run_child(setup);
    run.status = heard.end.status;
    run.output.assign(heard.output.begin(), heard.output.end());
    run.error_output = heard.errors;
  } catch (const os::Failure& failure) {
    // The status keeps its -1, and the failure's text takes the place of the tool's.
    run.error_output = failure.what();
  }
  return run;
}
