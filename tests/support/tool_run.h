// Running one of the picture tools as a child process with arguments, its
// standard output and error caught.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
  int status = -1;  // -1 when it did not start or did not exit normally
  std::string output;
  std::string error_output;
};

ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments);
