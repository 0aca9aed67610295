#include "os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

// A web page's files (Emscripten's, in memory) have neither unnamed files
// nor links.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
#define MODE13_UNNAMED_FILES 1
#endif

// Nor is anything of a web page's on a disk.
#ifndef __EMSCRIPTEN__
#define MODE13_DISK_FILES 1
#endif

namespace os {

namespace {

// The folder part of `path`, ending with '/', or "" for a bare name.
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A fresh hidden name in `folder`; random, so names made at once by two
// processes do not meet (and O_EXCL settles it if they do).
std::string hidden_name(const std::string& folder) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".partial-%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
  return folder + name;
}

// Makes a hidden file, or links `fd`'s file to a hidden name when `fd` is
// given; gives the name, or "" with errno set.
std::string make_hidden(const std::string& folder, int fd, int* made_fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = hidden_name(folder);
    if (made_fd) {
      *made_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (*made_fd >= 0) return name;
    } else {
      char proc[32];
      std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
      if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
          ::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return name;
      }
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

#ifdef MODE13_UNNAMED_FILES
// linkat(AT_EMPTY_PATH) takes a privilege most users lack; then the file's
// /proc entry is linked instead. Remembered, to spare the refused call.
std::atomic<bool> g_empty_path_refused{false};

int link_unnamed(int fd, const std::string& path) {
  if (!g_empty_path_refused.load()) {
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return errno;
    g_empty_path_refused.store(true);
  }
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}
#endif

// Moves `from` to `to` unless `to` is taken. link() refuses a taken name
// everywhere; a filesystem without links (FAT) may still take the rename
// flag that does the same. Where neither can be had, the file stays
// unnamed: a plain rename would replace.
int move_without_replacing(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  const int error = errno;
#ifdef __EMSCRIPTEN__
  // The module's own files, which nothing else writes, and no threads: a
  // look before the rename cannot be raced.
  struct stat taken;
  if (::lstat(to.c_str(), &taken) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
#else
  return error;
#endif
}

// The folder's names on the disk; 0, or the error.
int sync_names_in(const std::string& folder) {
#ifdef MODE13_DISK_FILES
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = AtomicFile::sync_folder(fd);
  ::close(fd);
  return error;
#else
  (void)folder;
  return 0;
#endif
}

}  // namespace

int AtomicFile::sync_folder(int folder_fd) {
#ifdef MODE13_DISK_FILES
  // A filesystem that keeps no folder on a disk may refuse to sync one.
  if (::fsync(folder_fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
#else
  (void)folder_fd;
#endif
  return 0;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      folder_(std::move(other.folder_)),
      hidden_(std::move(other.hidden_)) {
  other.hidden_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    discard();
    stream_ = std::exchange(other.stream_, nullptr);
    folder_ = std::move(other.folder_);
    hidden_ = std::move(other.hidden_);
    other.hidden_.clear();
  }
  return *this;
}

void AtomicFile::open(const std::string& path, Way way) {
  discard();
  folder_ = folder_of(path);
  const std::string& shown = path;
  int fd = -1;
#ifdef MODE13_UNNAMED_FILES
  if (way == Way::unnamed) {
    fd = ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // Only a system or filesystem without unnamed files is worked round;
    // any other refusal (no such folder, no permission) is the answer.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      throw Failure(shown + ": " + std::strerror(errno));
    }
  }
#else
  (void)way;
#endif
  if (fd < 0) {
    hidden_ = make_hidden(folder_, -1, &fd);
    if (hidden_.empty()) throw Failure(shown + ": " + std::strerror(errno));
  }
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    const int error = errno;
    ::close(fd);
    discard();
    throw Failure(shown + ": " + std::strerror(error));
  }
}

void AtomicFile::flush(const std::string& path) {
  int error = 0;
  if (!stream_) {
    error = EBADF;
  } else if (std::ferror(stream_)) {
    // A write that failed before left its reason in errno, unless something
    // since has changed it.
    error = errno ? errno : EIO;
  } else {
    // Buffered bytes only reach the file here: a full disk, or a file-size
    // limit, may show up only here.
    errno = 0;
    if (std::fflush(stream_) != 0) error = errno ? errno : EIO;
#ifdef MODE13_DISK_FILES
    // Before the name, or a crash could leave the name on a short file:
    // no filesystem promises the order of a new file's bytes and its name.
    else if (::fdatasync(fileno(stream_)) != 0 && errno != EINVAL && errno != EROFS) error = errno;
#endif
  }
  if (error != 0) throw Failure(path + ": " + std::strerror(error));
}

bool AtomicFile::name(const std::string& path, Sync sync) {
  flush(path);
  int error = 0;
  if (hidden_.empty()) {
#ifdef MODE13_UNNAMED_FILES
    error = link_unnamed(fileno(stream_), path);
#endif
  } else {
    error = move_without_replacing(hidden_, path);
  }
  if (error == EEXIST) return false;
  if (error != 0) throw Failure(path + ": " + std::strerror(error));
  close_named();
  // Named and whole: a failure now says only that the name may not outlast
  // a crash.
  if (sync == Sync::file_and_name) {
    if (const int unsynced = sync_names_in(folder_)) throw Failure(path + ": " + std::strerror(unsynced));
  }
  return true;
}

void AtomicFile::replace(const std::string& path) {
  flush(path);
  // The unnamed file gets a hidden name first, as rename() needs one.
  if (hidden_.empty()) {
    hidden_ = make_hidden(folder_, fileno(stream_), nullptr);
    if (hidden_.empty()) throw Failure(path + ": " + std::strerror(errno));
  }
  if (std::rename(hidden_.c_str(), path.c_str()) != 0) throw Failure(path + ": " + std::strerror(errno));
  hidden_.clear();
  close_named();
  if (const int unsynced = sync_names_in(folder_)) throw Failure(path + ": " + std::strerror(unsynced));
}

void AtomicFile::close_named() noexcept {
  hidden_.clear();
  std::fclose(stream_);  // flushed already: nothing left to fail
  stream_ = nullptr;
}

void AtomicFile::discard() noexcept {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!hidden_.empty()) ::unlink(hidden_.c_str());
  hidden_.clear();
}

}  // namespace os
