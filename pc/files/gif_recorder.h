// Recording the presents as one animated GIF: VGA_RECORD=FILE.gif, and the
// capture key. The PC presents at 70 a second; every other frame (the 1st,
// 3rd, 5th, ... this recorder is shown) goes in, at 35 a second: delays of
// 3, 3, 3, 3, 3, 3, 2 hundredths, 7 frames in exactly 0.2 s, none under the
// 2 that browsers would stretch. Indices stay exactly as in frame memory;
// the first frame's colours are the global table, and a frame with other
// colours carries its own. An unchanged frame only lengthens the one before,
// and a changed one is stored as the rectangle around its changes. Blown
// up (blow_up.h), the screen and every rectangle are `scale` times larger.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/core/capture_settings.h"
#include "pc/files/gif_writer.h"
#include "pc/core/output.h"

namespace pc {

class GifRecorder : public Output {
 public:
  // `path` is the file to write, made when the recording is complete. A
  // name already taken, or a folder where no file can be made, is refused
  // now (Failure); one taken during the run, at finish(), unless
  // `another_name` gives the next to try. Nothing is left unless the
  // recording is complete.
  explicit GifRecorder(std::string path, std::function<std::string()> another_name = {}, Scale scale = {});
  // The file's name: after finish(), the one it took.
  const std::string& path() const { return path_; }

  void show(const Frame& frame) override;
  // Kept for the comment written at the end, with the keys of the whole run.
  void recipe_changed(const SharedRecipe& recipe) override { recipe_ = recipe; }
  // Writes the last frame, the recipe and the trailer. Throws Failure.
  void finish() override;

 private:
  struct Picture {
    std::array<std::uint8_t, kFrameBytes> pixels{};
    Palette colours{};
  };

  void hold(const Frame& frame, int delay);
  void write_held();
  void give_up();

  std::string path_;
  std::function<std::string()> another_name_;
  Scale scale_;
  os::AtomicFile file_;  // until the first frame starts the writer on it
  long shown_ = 0;
  long recorded_ = 0;
  std::unique_ptr<GifWriter> writer_;
  Palette global_{};
  // The frame last written, as a viewer's screen holds it; and the one
  // held back until its delay is known (it grows while frames repeat).
  std::unique_ptr<Picture> screen_;
  std::unique_ptr<Picture> held_;
  int held_delay_ = 0;
  bool holding_ = false;
  bool given_up_ = false;
  SharedRecipe recipe_;
  long first_ = 0;  // the number of the first frame shown
};

}  // namespace pc
