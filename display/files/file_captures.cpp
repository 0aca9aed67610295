#include "display/files/file_captures.h"

#include <cerrno>
#include <cstring>

#include "display/files/gif_recorder.h"
#include "display/files/numbered_file.h"
#include "display/files/png_file.h"

namespace pc {

std::string FileCaptures::screenshot(const Frame& frame) {
  // Written first and named after, so the shot takes the first number free
  // when it is complete.
  NewFile file;
  if (const int error = file.open(folder_)) throw OutputError((folder_.empty() ? "." : folder_) + ": " + std::strerror(error));
  std::string why;
  if (!write_indexed_png(file, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, why, true)) {
    throw OutputError(why);
  }
  return name_numbered(file, folder_, program_, ".png");
}

Capture FileCaptures::start_capture() {
  std::string path = free_numbered_name(folder_, program_, ".gif");
  return {std::make_unique<GifRecorder>(path), path};
}

}  // namespace pc
