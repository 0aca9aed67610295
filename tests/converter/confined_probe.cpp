// confined_probe ACTION [PATH]: confined as the converter's decoding child
// confines itself, then does ACTION, standing in for a decoder that a
// hostile file has taken over. "echo" copies its input to its output, as
// a decoder may; the others reach out: "create" and "open" a file at PATH
// (for writing, for reading), "socket", "fork", "exec", "signal" its parent;
// "overflow" reads past a block, as a broken decoder may; "threads"
// allocates and frees as a decoder's worker threads do (libde265's), so
// that the C library gives a thread's heap back to the system.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "converter/readers/confine.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* action = argv[1];
  const char* path = argc > 2 ? argv[2] : "/etc/passwd";
  try {
    readers::confine_to_decoding();
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "%s\n", problem.what());
    return 3;
  }
  if (std::strcmp(action, "echo") == 0) {
    char chunk[4096];
    for (ssize_t n; (n = read(0, chunk, sizeof chunk)) > 0;) {
      if (write(1, chunk, static_cast<std::size_t>(n)) != n) return 1;
    }
    return 0;
  }
  if (std::strcmp(action, "create") == 0) return open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0 ? 0 : 4;
  if (std::strcmp(action, "open") == 0) return open(path, O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 4;
  if (std::strcmp(action, "socket") == 0) return socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 4;
  if (std::strcmp(action, "fork") == 0) return fork() >= 0 ? 0 : 4;
  if (std::strcmp(action, "exec") == 0) {
    char* const words[] = {const_cast<char*>("/bin/true"), nullptr};
    execv(words[0], words);
    return 4;
  }
  if (std::strcmp(action, "signal") == 0) return kill(getppid(), 0) == 0 ? 0 : 4;
  if (std::strcmp(action, "threads") == 0) {
    // Blocks below the size the C library maps on their own, in the heap of
    // the thread's arena; freed, its top goes back to the system.
    std::thread worker([] {
      std::vector<char*> blocks;
      for (int i = 0; i < 512; ++i) {
        blocks.push_back(new char[64 * 1024]);
        std::memset(blocks.back(), i, 64 * 1024);
      }
      for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) delete[] *block;
    });
    worker.join();
    return write(1, "ok", 2) == 2 ? 0 : 1;
  }
  if (std::strcmp(action, "overflow") == 0) {
    // A decoder's memory error: a sanitizer build reports it. The block's
    // size is known only when it runs, as a decoder's is, so that it is the
    // address sanitizer that finds it, not the compiler's object size check.
    const std::size_t size = std::strlen(action);
    char* bytes = new char[size];
    volatile std::size_t past = size;
    const char beyond = bytes[past];
    delete[] bytes;
    return beyond;
  }
  return 2;
}
