#include "display/files/gif_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "display/files/numbered_file.h"

namespace pc {

namespace {

constexpr int kDelays[] = {3, 3, 3, 3, 3, 3, 2};  // hundredths of a second
constexpr int kLongestDelay = 65535;              // a GIF delay is 16 bits

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs; empty when none.
Rectangle changed_area(const std::uint8_t* before, const std::uint8_t* after) {
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = before + y * kScreenWidth;
    const std::uint8_t* b = after + y * kScreenWidth;
    if (std::equal(a, a + kScreenWidth, b)) continue;
    top = std::min(top, y);
    bottom = y;
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The unfinished files, in fixed buffers a signal handler can read: a slot's
// path is written while it is `filling` and read only once it is `listed`.
// A path too long for its buffer, or one past the last slot, is not listed
// (it stays behind after a hard exit, as it would without the list).
enum SlotState : int { kFree, kFilling, kListed };
struct Slot {
  std::atomic<int> state{kFree};
  char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
Slot g_unfinished[8];

int list_unfinished(const std::string& path) {
  if (path.size() >= sizeof g_unfinished[0].path) return -1;
  for (int i = 0; i < static_cast<int>(std::size(g_unfinished)); ++i) {
    Slot& slot = g_unfinished[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kListed);
    return i;
  }
  return -1;
}

void unlist(int& slot) {
  if (slot >= 0) g_unfinished[slot].state.store(kFree);
  slot = -1;
}

}  // namespace

void remove_unfinished_recordings() noexcept {
  for (Slot& slot : g_unfinished) {
    if (slot.state.load() == kListed) ::unlink(slot.path);
  }
}

GifRecorder::GifRecorder(std::string path, bool claimed) : path_(std::move(path)), claimed_(claimed) {
  if (!claimed_) {
    // A recording never replaces a file: runs must not overwrite each other
    // silently, as a folder of frames is not mixed either. The name is taken
    // now, so the finished file cannot land on one made during the run.
    const int error = claim_file(path_);
    if (error == EEXIST) throw OutputError("VGA_RECORD: '" + path_ + "' already exists; remove it or name another");
    if (error != 0) throw OutputError("VGA_RECORD: cannot create '" + path_ + "': " + std::strerror(error));
    claimed_ = true;
  }
  listed_path_ = list_unfinished(path_);
}

GifRecorder::~GifRecorder() {
  // Ended without finish(): an unfinished recording leaves nothing behind.
  if (writer_ || claimed_) give_up();
}

void GifRecorder::give_up() {
  writer_.reset();  // removes the temporary file
  unlist(listed_temporary_);
  if (claimed_) ::unlink(path_.c_str());
  unlist(listed_path_);
  claimed_ = false;
  given_up_ = true;
}

void GifRecorder::show(const Frame& frame) {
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
  } catch (const OutputError&) {
    give_up();
    throw;
  }
}

// Holds `frame` back for `delay`; the first starts the file, its colours the
// global table.
void GifRecorder::hold(const Frame& frame, int delay) {
  if (!writer_) {
    global_ = frame.colours;
    writer_ = std::make_unique<GifWriter>(path_, kScreenWidth, kScreenHeight, global_);
    listed_temporary_ = list_unfinished(writer_->temporary_path());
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
  writer_->put_image(area.left, area.top, area.width, area.height,
                     held_->pixels.data() + area.top * kScreenWidth + area.left, kScreenWidth, local, held_delay_);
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
    // The name is about to take the picture: a hard exit from here on must
    // not remove it.
    unlist(listed_path_);
    writer_->close();
    writer_.reset();
    unlist(listed_temporary_);
    claimed_ = false;
  } catch (const OutputError&) {
    give_up();
    throw;
  }
}

}  // namespace pc
