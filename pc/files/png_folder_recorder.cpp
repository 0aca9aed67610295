#include "pc/files/png_folder_recorder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "pc/files/blow_up.h"
#include "os/atomic_file.h"
#include "pc/files/png_file.h"
#include "pc/files/recipe_text.h"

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
  // The levels missing are made under a name of this run's own beside the
  // first of them, and the folder locked there, before they all take their
  // place at once, never over a level another run has made meanwhile. So
  // the run that made a level is the one that holds the folder, the only
  // one that may take it away again, when it ends before its first frame
  // (a mistyped folder, a picture not found); a run refused made nothing.
  made_folders_.clear();
  std::vector<fs::path> levels;
  for (const fs::path& part : fs::path(folder_).parent_path()) {
    levels.push_back(levels.empty() ? part : levels.back() / part);
  }
  const auto cannot_create = [this](int error) {
    return Failure("VGA_RECORD: cannot create '" + folder_ + "': " + std::strerror(error));
  };
  std::size_t first = 0;
  for (struct stat found {}; first < levels.size() && ::stat(levels[first].c_str(), &found) == 0; ++first) {
  }
  if (first == levels.size()) return true;
  if (errno != ENOENT) throw cannot_create(errno);
  std::string made = (levels[first].parent_path() / ".vga-record-XXXXXX").string();
  if (::mkdtemp(made.data()) == nullptr) {
    const int error = errno;
    // A level found has just been taken away by the run that made it.
    if (error == ENOENT && !last_attempt) return false;
    throw cannot_create(error);
  }
  std::vector<fs::path> inside = {made};  // deepest first
  const auto take_away = [&inside]() {
    for (const fs::path& level : inside) ::rmdir(level.c_str());
  };
  for (std::size_t level = first + 1; level < levels.size(); ++level) {
    inside.insert(inside.begin(), inside.front() / levels[level].filename());
    if (::mkdir(inside.front().c_str(), 0777) != 0) {
      const int error = errno;
      inside.erase(inside.begin());
      take_away();
      throw cannot_create(error);
    }
  }
  const int lock = ::open(inside.front().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
      ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, levels[first].c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    if (lock >= 0) ::close(lock);
    take_away();
    // Made by another run meanwhile: found, the next time round.
    if (error == EEXIST && !last_attempt) return false;
    throw cannot_create(error);
  }
  folder_lock_ = lock;
  made_folders_.assign(levels.rbegin(), levels.rend() - static_cast<std::ptrdiff_t>(first));
  return true;
}

bool PngFolderRecorder::hold_folder(bool last_attempt) {
  // The folder is this run's until it ends: a lock on the folder itself,
  // which the system lets go however the process ends, so no lock file is
  // left to block the next run. Every frame is a new file besides (see
  // os/atomic_file.h), so even a run that takes no lock mixes nothing in.
  // Made here, it is held already.
  if (folder_lock_ < 0) folder_lock_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  os::AtomicFile probe;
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
  if (first_ == 0) first_ = frame.number;
  std::string recipe;
  if (recipe_) {
    // Each frame a still of its own moment; where a loop was cut, the
    // frames are numbered from 1 and the recipe says where the first was.
    Recipe still = starting_at(*recipe_, first_, true);
    still.start += frame.number - first_;
    recipe = recipe_text(still);
  }
  // Each frame's bytes are synced before it has its name, so no frame comes
  // back from a crash short; the names, which a sync of the folder would
  // cost each frame again, are made to last once, at the end.
  if (scale_ == Scale{}) {
    write_indexed_png(folder_ + name, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, false,
                      os::AtomicFile::Sync::file_only, recipe);
  } else {
    const auto big = blown_up(frame.pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, scale_);
    write_indexed_png(folder_ + name, big.data(), kScreenWidth * scale_.across, kScreenHeight * scale_.down,
                      frame.colours, false, os::AtomicFile::Sync::file_only, recipe);
  }
  shown_a_frame_ = true;
}

void PngFolderRecorder::finish() {
  if (const int error = os::AtomicFile::sync_folder(folder_lock_)) {
    throw Failure("VGA_RECORD: '" + folder_ + "': " + std::strerror(error));
  }
}

}  // namespace pc
