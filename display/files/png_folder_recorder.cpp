#include "display/files/png_folder_recorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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

PngFolderRecorder::PngFolderRecorder(std::string folder) : folder_(std::move(folder)) {
  if (folder_.back() != '/') folder_ += '/';
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) throw Failure("VGA_RECORD: cannot create '" + folder_ + "': " + ec.message());
  if (holds_frames(folder_)) {
    throw Failure("VGA_RECORD: '" + folder_ + "' already holds frames of an earlier run; empty it or name another");
  }
}

void PngFolderRecorder::show(const Frame& frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06ld.png", frame.number);
  write_indexed_png(folder_ + name, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours);
}

}  // namespace pc
