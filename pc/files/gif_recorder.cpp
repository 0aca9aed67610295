#include "pc/files/gif_recorder.h"

#include <sys/stat.h>

#include <algorithm>

#include "pc/files/blow_up.h"
#include "pc/files/changed_area.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

constexpr int kDelays[] = {3, 3, 3, 3, 3, 3, 2};  // hundredths of a second
constexpr int kLongestDelay = 65535;              // a GIF delay is 16 bits

}  // namespace

GifRecorder::GifRecorder(std::string path, std::function<std::string()> another_name, Scale scale)
    : path_(std::move(path)), another_name_(std::move(another_name)), scale_(scale) {
  // A recording never replaces a file: runs must not overwrite each other
  // silently, as a folder of frames is not mixed either. The name is only
  // taken when the picture is complete (see os/atomic_file.h), so a name taken at
  // the start is refused now, and one taken later at the end. (Said without
  // the setting's name: a capture is recorded here too.)
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0) throw Failure("'" + path_ + "' already exists; remove it or name another");
  file_.open(path_);
}

void GifRecorder::give_up() {
  writer_.reset();
  file_.discard();
  given_up_ = true;
}

void GifRecorder::show(const Frame& frame) {
  if (first_ == 0) first_ = frame.number;
  if (given_up_ || ++shown_ % 2 == 0) return;
  const int delay = kDelays[recorded_++ % std::size(kDelays)];
  try {
    if (holding_ && std::equal(frame.pixels.begin(), frame.pixels.end(), held_->pixels.begin()) &&
        frame.colours == held_->colours && held_delay_ + delay <= kLongestDelay) {
      held_delay_ += delay;
      return;
    }
    if (holding_) write_held();
    hold(frame, delay);
  } catch (const Failure&) {
    give_up();
    throw;
  }
}

// Holds `frame` back for `delay`; the first starts the file, its colours the
// global table.
void GifRecorder::hold(const Frame& frame, int delay) {
  if (!writer_) {
    global_ = frame.colours;
    writer_ = std::make_unique<GifWriter>(path_, std::move(file_), kScreenWidth * scale_.across,
                                          kScreenHeight * scale_.down, global_, scale_ == Scale{});
  }
  if (!held_) held_ = std::make_unique<Picture>();
  held_->pixels = frame.pixels;
  held_->colours = frame.colours;
  held_delay_ = delay;
  holding_ = true;
}

void GifRecorder::write_held() {
  // A frame in new colours changes every pixel on screen, whatever its index.
  Rectangle area{0, 0, kScreenWidth, kScreenHeight};
  if (screen_ && screen_->colours == held_->colours) {
    area = changed_area(screen_->pixels.data(), held_->pixels.data());
    if (area.width == 0) area = {0, 0, 1, 1};  // a frame held past the longest delay
  }
  const Palette* local = held_->colours == global_ ? nullptr : &held_->colours;
  const std::uint8_t* corner = held_->pixels.data() + area.top * kScreenWidth + area.left;
  if (scale_ == Scale{}) {
    writer_->put_image(area.left, area.top, area.width, area.height, corner, kScreenWidth, local, held_delay_);
  } else {
    const auto big = blown_up(corner, area.width, area.height, kScreenWidth, scale_);
    writer_->put_image(area.left * scale_.across, area.top * scale_.down, area.width * scale_.across,
                       area.height * scale_.down, big.data(), area.width * scale_.across, local, held_delay_);
  }
  std::swap(screen_, held_);
  holding_ = false;
}

void GifRecorder::finish() {
  if (given_up_) return;
  try {
    if (!writer_) {
      // Not one frame: still a file, one black frame long, so the name
      // given is always a picture.
      const auto black = std::make_unique<Picture>();
      hold(Frame{black->pixels, black->colours, 0}, kDelays[0]);
    }
    if (holding_) write_held();
    if (recipe_ && first_ > 0) writer_->put_comment(recipe_text(starting_at(*recipe_, first_)));
    path_ = writer_->close(another_name_);
    writer_.reset();
  } catch (const Failure&) {
    give_up();
    throw;
  }
}

}  // namespace pc
