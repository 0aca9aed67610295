#include "display/files/file_captures.h"

#include "display/files/gif_recorder.h"
#include "display/files/numbered_file.h"
#include "display/files/png_file.h"

namespace pc {

std::string FileCaptures::screenshot(const Frame& frame) {
  const std::string path = claim_numbered_file(folder_, program_, ".png");
  std::string why;
  if (!write_indexed_png(path, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, why, true)) {
    throw OutputError(why);
  }
  return path;
}

Capture FileCaptures::start_capture() {
  std::string path = claim_numbered_file(folder_, program_, ".gif");
  return {std::make_unique<GifRecorder>(path, true), path};
}

}  // namespace pc
