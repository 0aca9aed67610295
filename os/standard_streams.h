// A program started with standard input, output or error closed (`2>&-`)
// would find the first file it opens on that descriptor: its messages would
// then go into a recording or a picture, and a read of standard input would
// read the user's file. So every program and tool we ship calls this first:
// each of descriptors 0, 1 and 2 that is closed is opened on /dev/null,
// where what is written is dropped and a read finds the end at once.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {

// False when a closed one could not be opened (no /dev/null): the caller
// has nothing to say it on, and should end.
inline bool open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace os
