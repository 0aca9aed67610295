// An animated PNG of the presents, written by hand over zlib: the page's
// APNG captures (the desktop's are FFmpeg's, av_recorder.h, which the page
// has not; Debian's libpng is built without the APNG patch, so it cannot
// write one either). As the desktop's: every frame, each held 500/35043 s
// (1/70.086 exactly), indexed with the first frame's colour table, looping
// forever; a later frame in other colours goes through that table when
// every colour it shows is there, one with a new colour ends the capture
// (an APNG holds one colour table). A frame unchanged lengthens the one
// before; a changed one is stored as the rectangle around its changes,
// blown up `scale` times (blow_up.h). Its recipe is a text chunk before the
// end (recipe_files.h). The file takes its name only once complete.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "os/atomic_file.h"
#include "pc/core/capture_settings.h"
#include "pc/core/output.h"

namespace pc {

class ApngRecorder : public Output {
 public:
  // As GifRecorder's: a name taken now is refused (Failure), one taken
  // during the capture moves it on to `another_name`'s.
  explicit ApngRecorder(std::string path, std::function<std::string()> another_name = {}, Scale scale = {});
  ~ApngRecorder() override;

  void show(const Frame& frame) override;
  void recipe_changed(const SharedRecipe& recipe) override { recipe_ = recipe; }
  // Writes the last frame, the recipe and the end. Throws Failure.
  void finish() override;

 private:
  struct Held {
    std::array<std::uint8_t, kFrameBytes> pixels{};
    int frames = 0;  // how many presents it stands for
  };
  void start(const Frame& frame);
  void write_held();
  void write(const std::vector<std::uint8_t>& bytes);
  [[noreturn]] void fail(const std::string& what);

  std::string path_;
  std::function<std::string()> another_name_;
  Scale scale_;
  os::AtomicFile file_;
  std::array<Rgb, 256> colours_{};
  bool started_ = false;
  bool given_up_ = false;
  std::unique_ptr<Held> held_, screen_;  // the frame held back, and the one last written
  std::uint32_t sequence_ = 0;          // fcTL and fdAT chunks so far
  std::uint32_t written_ = 0;           // frames written
  long animation_control_at_ = 0;       // where the acTL chunk is, counted when done
  SharedRecipe recipe_;
  long first_ = 0;
};

}  // namespace pc
