#include "display/files/png_folder_recorder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "display/files/blow_up.h"
#include "display/files/new_file.h"
#include "display/files/png_file.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

bool is_frame_file(const fs::path& name) {
  const std::string text = name.string();
  return text.size() == 16 && text.rfind("frame-", 0) == 0 && name.extension() == ".png";
}

bool holds_frames(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_frame_file(it->path().filename())) return true;
  }
  return false;
}

}  // namespace

PngFolderRecorder::PngFolderRecorder(std::string folder, Scale scale) : folder_(std::move(folder)), scale_(scale) {
  if (folder_.back() != '/') folder_ += '/';
  // Another run may take away a folder it made for nothing just as this one
  // finds it (see the destructor): then it is made again, a few times at most.
  for (int attempt = 0;; ++attempt) {
    const bool last = attempt == 8;
    if (!make_levels(last)) continue;
    try {
      if (hold_folder(last)) return;
    } catch (...) {
      // Refused while holding it: what this run made is still its own.
      if (folder_lock_ >= 0) {
        remove_made_folders();
        ::close(folder_lock_);
      }
      throw;
    }
  }
}

bool PngFolderRecorder::make_levels(bool last_attempt) {
  // Each level is made here, one at a time, so that this run knows which it
  // made itself: only those may it take away again, when it ends before its
  // first frame (a mistyped folder, a picture not found). A level that
  // exists already, even one another run made a moment ago, is not its own.
  made_folders_.clear();
  fs::path level;
  for (const fs::path& part : fs::path(folder_).parent_path()) {
    level /= part;
    if (::mkdir(level.c_str(), 0777) == 0) {
      made_folders_.insert(made_folders_.begin(), level);
      continue;
    }
    const int error = errno;
    if (error == EEXIST) continue;
    // Only the levels just made, which another run cannot hold yet.
    remove_made_folders();
    // A level this run found has just been taken away by the run that made it.
    if (error == ENOENT && !last_attempt) return false;
    throw Failure("VGA_RECORD: cannot create '" + folder_ + "': " + std::strerror(error));
  }
  return true;
}

bool PngFolderRecorder::hold_folder(bool last_attempt) {
  // The folder is this run's until it ends: a lock on the folder itself,
  // which the system lets go however the process ends, so no lock file is
  // left to block the next run. Every frame is a new file besides (see
  // new_file.h), so even a run that takes no lock mixes nothing in.
  folder_lock_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_lock_ < 0) {
    const int error = errno;
    if (error == ENOENT && !last_attempt) return false;  // taken away since it was made or found
    remove_made_folders();
    throw Failure("VGA_RECORD: cannot open '" + folder_ + "': " + std::strerror(error));
  }
  if (::flock(folder_lock_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(folder_lock_);
    folder_lock_ = -1;
    // Held by another run: nothing here is this one's to take away, not
    // even a level it made, which the other run may be recording into.
    if (error == EWOULDBLOCK) {
      throw Failure("VGA_RECORD: '" + folder_ + "' is being recorded into by another run; wait for it or name another");
    }
    throw Failure("VGA_RECORD: cannot lock '" + folder_ + "': " + std::strerror(error));
  }
  // The lock may be on a folder the run that held it took away meanwhile,
  // or that another has taken the place of: it must still be the one the
  // name leads to.
  struct stat held {}, named {};
  if (::fstat(folder_lock_, &held) != 0 || held.st_nlink == 0 || ::stat(folder_.c_str(), &named) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    ::close(folder_lock_);
    folder_lock_ = -1;
    if (!last_attempt) return false;
    throw Failure("VGA_RECORD: '" + folder_ + "' is being made and taken away by other runs; name another");
  }
  if (holds_frames(folder_)) {
    throw Failure("VGA_RECORD: '" + folder_ + "' already holds frames of an earlier run; empty it or name another");
  }
  // Refused now rather than at the first frame.
  NewFile probe;
  probe.open(folder_ + "frame-000001.png");
  return true;
}

void PngFolderRecorder::remove_made_folders() {
  // A level that holds anything is kept: rmdir takes only an empty one.
  for (const fs::path& level : made_folders_) {
    if (::rmdir(level.c_str()) != 0) break;
  }
  made_folders_.clear();
}

PngFolderRecorder::~PngFolderRecorder() {
  // Only by the run that holds the folder, and while it still does, so no
  // other run is recording into it.
  if (!shown_a_frame_ && folder_lock_ >= 0) remove_made_folders();
  if (folder_lock_ >= 0) ::close(folder_lock_);
}

void PngFolderRecorder::show(const Frame& frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06ld.png", frame.number);
  // Each frame's bytes are synced before it has its name, so no frame comes
  // back from a crash short; the names, which a sync of the folder would
  // cost each frame again, are made to last once, at the end.
  if (scale_ == Scale{}) {
    write_indexed_png(folder_ + name, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, false,
                      NewFile::Sync::file_only);
  } else {
    const auto big = blown_up(frame.pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, scale_);
    write_indexed_png(folder_ + name, big.data(), kScreenWidth * scale_.across, kScreenHeight * scale_.down,
                      frame.colours, false, NewFile::Sync::file_only);
  }
  shown_a_frame_ = true;
}

void PngFolderRecorder::finish() {
  if (const int error = NewFile::sync_folder(folder_lock_)) {
    throw Failure("VGA_RECORD: '" + folder_ + "': " + std::strerror(error));
  }
}

}  // namespace pc
