#include "display/files/png_folder_recorder.h"

#include <fcntl.h>
#include <sys/file.h>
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
  std::error_code ec;
  // The levels this run makes, deepest first: taken away again if the run
  // ends before its first frame (a mistyped folder, a picture not found),
  // so a run that recorded nothing leaves nothing.
  for (fs::path level = fs::path(folder_).parent_path(); !level.empty() && !fs::exists(fs::symlink_status(level, ec));
       level = level.parent_path()) {
    made_folders_.push_back(level);
    if (level == level.parent_path()) break;
  }
  fs::create_directories(folder_, ec);
  if (ec) {
    remove_made_folders();  // the levels made before the one that failed
    throw Failure("VGA_RECORD: cannot create '" + folder_ + "': " + ec.message());
  }
  try {
    hold_folder();
  } catch (...) {
    remove_made_folders();
    throw;
  }
}

void PngFolderRecorder::hold_folder() {
  // Refused now rather than at the first frame.
  NewFile probe;
  probe.open(folder_ + "frame-000001.png");
  // The folder is this run's until it ends: a lock on the folder itself,
  // which the system lets go however the process ends, so no lock file is
  // left to block the next run. Every frame is a new file besides (see
  // new_file.h), so even a run that takes no lock mixes nothing in.
  folder_lock_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_lock_ < 0) throw Failure("VGA_RECORD: cannot open '" + folder_ + "': " + std::strerror(errno));
  std::string refusal;
  if (::flock(folder_lock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    refusal = "is being recorded into by another run; wait for it or name another";
  } else if (holds_frames(folder_)) {
    refusal = "already holds frames of an earlier run; empty it or name another";
  }
  if (!refusal.empty()) {
    ::close(folder_lock_);
    folder_lock_ = -1;
    throw Failure("VGA_RECORD: '" + folder_ + "' " + refusal);
  }
}

void PngFolderRecorder::remove_made_folders() {
  // A level that holds anything is kept: rmdir takes only an empty one.
  for (const fs::path& level : made_folders_) {
    if (::rmdir(level.c_str()) != 0) break;
  }
}

PngFolderRecorder::~PngFolderRecorder() {
  // Removed while still locked, so no other run is recording into them.
  if (!shown_a_frame_) remove_made_folders();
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
