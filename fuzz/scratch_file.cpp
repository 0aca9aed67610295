#include "fuzz/scratch_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

ScratchFile::ScratchFile(const char* suffix) {
  // Memory-backed where there is such a folder: rewriting a file on disk
  // millions of times would cost more than the code under test.
  const char* folder = std::getenv("TMPDIR");
  if (!folder || !*folder) folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  path_ = std::string(folder) + "/mode13-fuzz-XXXXXX" + suffix;
  fd_ = mkstemps(path_.data(), static_cast<int>(std::strlen(suffix)));
  if (fd_ < 0) give_up("mkstemps");
}

ScratchFile::~ScratchFile() {
  close(fd_);
  unlink(path_.c_str());
}

void ScratchFile::write(const std::uint8_t* data, std::size_t size) const {
  if (ftruncate(fd_, 0) != 0) give_up("ftruncate");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (wrote <= 0) give_up("pwrite");
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace fuzz
