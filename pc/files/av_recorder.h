// Recording the presents through FFmpeg's libraries, every frame at the
// PC's 70.086 a second: an animated PNG (VGA_RECORD=FILE.apng or FILE.png),
// indexed with the frame's own colours and looping forever; or a video,
// H.264 in MP4 or VP9 in WebM, made to play where people watch: 4:2:0, the
// one chroma form phones decode, H.264 High at level 4.2, VP9 profile 0,
// an MP4's index at its front so it plays while it downloads. Each frame is
// blown up by whole numbers (blow_up.h) first, so every pixel stays a
// sharp block; a video's blow-up is even both ways (video_shape), so each
// chroma sample, shared by 2 x 2 samples, lies within one pixel and no
// pixel edge is smeared. The file is made whole under its name at the end,
// as every file here (os/atomic_file.h).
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
  // The file's metadata carries it: a WebM's as it is at the first frame,
  // an MP4's and an APNG's (a text chunk) with the keys to the end.
  void recipe_changed(const SharedRecipe& recipe) override { recipe_ = recipe; }
  // Drains the encoder and writes the file's end. Throws Failure.
  void finish() override;

 private:
  struct Encoder;

  std::string path_;
  CaptureFormat format_;
  Scale scale_;  // a video's: as coded
  int aspect_num_ = 1, aspect_den_ = 1;  // a video's sample aspect ratio
  std::function<std::string()> another_name_;
  std::unique_ptr<Encoder> encoder_;
  bool given_up_ = false;
  SharedRecipe recipe_;
  long first_ = 0;  // the number of the first frame shown
  std::string recipe_now() const;
};

// What a video of frames shown at `shape` (5 x 6 for 4:3, 5 x 5 square) is
// coded at: each factor the even number at or below it (at least 2), and
// the sample aspect ratio players stretch it by to that shape. 4:3 is 4 x
// 6, 1280 x 1200 shown as 1600 x 1200 (5:4 samples), square 4 x 4, 1280 x
// 800; both within H.264 level 4.2 at 70 frames a second, where 6 x 6 for
// 4:3 (1920 x 1200, 5:6) would need 5.1, which fewer phones decode.
struct VideoShape {
  Scale coded;
  int aspect_num = 1, aspect_den = 1;
};
VideoShape video_shape(Scale shape);

// One frame's time in the recordings at the PC's rate: 500 / 35043 s,
// 1 / 70.086 exactly, with both terms within APNG's 16 bits.
inline constexpr int kFrameTimeNumerator = 500;
inline constexpr int kFrameTimeDenominator = 35043;

}  // namespace pc
