#include "pc/desktop/dropped_photo.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pc {

std::string convert_dropped(const std::string& converter, const std::string& photo, const std::string& picture) {
  int said[2];
  if (pipe2(said, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  std::vector<std::string> words = {converter, "--force", "--", photo, picture};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(said[0]);
    close(said[1]);
    return "cannot run " + converter + ": " + std::strerror(errno);
  }
  if (child == 0) {
    // The window's process has threads: only calls safe after a fork here.
    dup2(said[1], STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execv(converter.c_str(), argv.data());
    const char* parts[] = {"cannot run ", converter.c_str(), ": ", std::strerror(errno), "\n"};
    for (const char* part : parts) {
      if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
    }
    _exit(127);
  }
  close(said[1]);
  std::string told;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(said[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    told.append(chunk, static_cast<std::size_t>(got));
  }
  close(said[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  // The converter's first line says why; its own name is not the user's.
  std::string line = told.substr(0, told.find('\n'));
  const std::string speaker = "mode13-picture: ";
  if (line.rfind(speaker, 0) == 0) line.erase(0, speaker.size());
  return line.empty() ? photo + ": could not be converted" : line;
}

}  // namespace pc
