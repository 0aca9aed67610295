// Running one of the picture tools as a child process with arguments, its
// standard output and error caught.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
  int status = -1;  // -1 when it did not start or did not exit normally
  std::string output;
  std::string error_output;
};

// The two outputs go through files in `scratch`.
ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments,
                 const std::filesystem::path& scratch);
