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
#pragma once

#include <cstdio>
#include <string>

namespace pc {

class NewFile {
 public:
  enum class Way { unnamed, hidden };  // hidden: the fallback, chosen by hand only in tests

  NewFile() = default;
  ~NewFile() { discard(); }
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Begins a file in `folder` ("" is the current one). Gives 0, or the errno
  // of the failure (a folder missing, or one that cannot be written).
  [[nodiscard]] int open(const std::string& folder, Way way = Way::unnamed);
  bool is_open() const { return stream_ != nullptr; }
  // Where the bytes go, buffered (libpng and giflib write to a FILE*).
  std::FILE* stream() const { return stream_; }

  // Gives the complete file the name `path`, which must be in the folder it
  // was begun in. Gives 0 once named (the file is closed then), or the
  // errno: EEXIST when the name is taken, and the file stays unnamed for
  // another try.
  [[nodiscard]] int name(const std::string& path);
  // As name(), but the file takes the place of whatever `path` holds (a link
  // there is replaced, never followed): only when the user asks for it.
  [[nodiscard]] int replace(const std::string& path);
  // Drops the file unnamed: nothing of it is left.
  void discard() noexcept;

 private:
  [[nodiscard]] int flush();
  void close_named() noexcept;

  std::FILE* stream_ = nullptr;
  std::string folder_;  // ends with '/', or empty for the current folder
  std::string hidden_;  // the fallback's temporary, while it has one
};

// The folder part of `path`, ending with '/', or "" for a bare name.
std::string folder_of(const std::string& path);

// 0 when a file can be made in `folder`, or the errno why not; leaves
// nothing there. For refusing a recording at the start rather than later.
int check_writable(const std::string& folder);

}  // namespace pc
