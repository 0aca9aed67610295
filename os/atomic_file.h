// The one way every file we write comes to be: written without a name, and
// given its name only when complete, so a reader never finds half of one;
// a taken name (a file, a link, anything) is refused, so none is replaced
// and no link is followed; and whatever ends the process before that,
// nothing is left behind.
//
// On Linux the file is an unnamed one in its folder (O_TMPFILE), linked
// into place at the end (linkat refuses a taken name): the kernel takes it
// away if the process dies, even by SIGKILL. Where the system or the
// filesystem has no such files, a hidden temporary in the folder
// (".partial-XXXXXXXX", made exclusively) takes its place and is linked or
// moved without replacing; it is removed on every way out but a hard kill.
//
// A crash of the machine (power lost) is met too: the file's bytes are on
// the disk before it gets its name, so a name never comes back from a crash
// on an empty or short file; the folder is synced after, so that the name
// itself lasts, unless the writer does that once for many files.
#pragma once

#include <cstdio>
#include <string>

#include "os/failure.h"

namespace os {

class AtomicFile {
 public:
  enum class Way { unnamed, hidden };  // hidden: the fallback, chosen by hand only in tests
  // What is on the disk when the file has its name: its bytes always, and
  // the name too unless the folder is synced later (sync_folder), once for
  // a run's many files.
  enum class Sync { file_and_name, file_only };

  AtomicFile() = default;
  ~AtomicFile() { discard(); }
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Begins the file that is to be `path`, in the folder `path` names.
  // Throws Failure ("PATH: why") when none can be made there: a folder
  // missing, or one that cannot be written.
  void open(const std::string& path, Way way = Way::unnamed);
  bool is_open() const { return stream_ != nullptr; }
  // Where the bytes go, buffered (libpng and giflib write to a FILE*). Its
  // descriptor reads too (pread, after a flush), for a writer that goes
  // back over what it wrote: the MP4 muxer moving its index to the front.
  std::FILE* stream() const { return stream_; }

  // Gives the complete file the name `path` (the one it was begun for, or
  // another in the same folder), and closes it. False when the name is taken (by a file, a
  // link, anything): the file stays unnamed for another try. Throws Failure
  // ("PATH: why") when it could not be written in full, synced or named.
  [[nodiscard]] bool name(const std::string& path, Sync sync = Sync::file_and_name);
  // As name(), but the file takes the place of whatever `path` holds (a link
  // there is replaced, never followed): only when the user asks for it.
  void replace(const std::string& path);
  // Drops the file unnamed: nothing of it is left.
  void discard() noexcept;

  // Makes the names given in `folder` (open, as `folder_fd`) last through a
  // crash; 0, or the error.
  static int sync_folder(int folder_fd);

 private:
  void flush(const std::string& path);
  void close_named() noexcept;

  std::FILE* stream_ = nullptr;
  std::string folder_;  // ends with '/', or empty for the current folder
  std::string hidden_;  // the fallback's temporary, while it has one
};

}  // namespace os
