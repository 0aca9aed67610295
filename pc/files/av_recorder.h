// Recording the presents through FFmpeg's libraries, every frame at the
// PC's 70.086 a second: an animated PNG (VGA_RECORD=FILE.apng or FILE.png),
// indexed with the frame's own colours and looping forever; or a video,
// H.264 in MP4 or VP9 in WebM. Each frame is blown up by whole numbers
// (blow_up.h) first, so every pixel stays a sharp block; a video keeps each
// pixel's colour whole (4:4:4, no chroma shared between neighbours), so no
// pixel edge is smeared. The file is made whole under its name at the end,
// as every file here (new_file.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/core/capture_settings.h"
#include "pc/core/output.h"

namespace pc {

class AvRecorder : public Output {
 public:
  // As GifRecorder: a name already taken is refused now (Failure), one
  // taken during the run at finish(), unless `another_name` gives the next.
  AvRecorder(std::string path, CaptureFormat format, Scale scale, std::function<std::string()> another_name = {});
  ~AvRecorder() override;
  AvRecorder(const AvRecorder&) = delete;
  AvRecorder& operator=(const AvRecorder&) = delete;

  // The file's name: after finish(), the one it took.
  const std::string& path() const { return path_; }

  void show(const Frame& frame) override;
  // Drains the encoder and writes the file's end. Throws Failure.
  void finish() override;

 private:
  struct Encoder;

  std::string path_;
  CaptureFormat format_;
  Scale scale_;
  std::function<std::string()> another_name_;
  std::unique_ptr<Encoder> encoder_;
  bool given_up_ = false;
};

// One frame's time in the recordings at the PC's rate: 500 / 35043 s,
// 1 / 70.086 exactly, with both terms within APNG's 16 bits.
inline constexpr int kFrameTimeNumerator = 500;
inline constexpr int kFrameTimeDenominator = 35043;

}  // namespace pc
