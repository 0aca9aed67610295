#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "formats/file_bytes.h"

extern char** environ;

namespace {

std::string text_of(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = pictures::load_file(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments,
                 const std::filesystem::path& scratch) {
  const std::filesystem::path output_file = scratch / "stdout.txt";
  const std::filesystem::path error_file = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words = {tool};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ToolRun run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.output = text_of(output_file);
  run.error_output = text_of(error_file);
  std::filesystem::remove(output_file);
  std::filesystem::remove(error_file);
  return run;
}
