// The GIF recorder and writer: a run of frames made from the input (fills,
// scattered pixels, colour changes, repeats) shown to the recorder as the
// machine would, then the file read back with giflib. What a viewer sees,
// image after image, must be the recorded frames (the 1st, 3rd, 5th, ...
// shown), indices and colours, with their delays in full.
#include <gif_lib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/files/gif_recorder.h"

namespace {

constexpr int Delays[] = {3, 3, 3, 3, 3, 3, 2};
constexpr int Most_Frames = 16;

struct Screen {
  std::array<std::uint8_t, pc::kFrameBytes> pixels{};
  pc::Palette colours{};
  bool operator==(const Screen&) const = default;
};

// The input, a byte at a time; 0 once it is used up.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  int next() { return at_ < size_ ? data_[at_++] : 0; }
  int next16() { return next() | next() << 8; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The frames the input describes, each a step from the one before.
std::vector<Screen> Frames_Of(Reader in) {
  std::vector<Screen> frames(1);
  Screen& first = frames[0];
  first.pixels.fill(static_cast<std::uint8_t>(in.next()));
  const int seed = in.next();
  for (int i = 0; i < 256; ++i) {
    first.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * seed), static_cast<std::uint8_t>(i + seed),
                                                  static_cast<std::uint8_t>(255 - i)};
  }
  while (in.more() && frames.size() < Most_Frames) {
    Screen frame = frames.back();
    switch (in.next() % 4) {
      case 0:  // the same again
        break;
      case 1: {  // a filled rectangle
        const int x = in.next16() % pc::kScreenWidth, y = in.next() % pc::kScreenHeight;
        const int w = 1 + in.next16() % pc::kScreenWidth, h = 1 + in.next() % pc::kScreenHeight;
        const auto value = static_cast<std::uint8_t>(in.next());
        for (int r = y; r < std::min(y + h, pc::kScreenHeight); ++r)
          for (int c = x; c < std::min(x + w, pc::kScreenWidth); ++c) frame.pixels[r * pc::kScreenWidth + c] = value;
        break;
      }
      case 2: {  // a colour changes
        pc::Rgb& entry = frame.colours[static_cast<std::size_t>(in.next())];
        entry = {static_cast<std::uint8_t>(in.next()), static_cast<std::uint8_t>(in.next()),
                 static_cast<std::uint8_t>(in.next())};
        break;
      }
      default: {  // scattered pixels
        for (int n = in.next() % 16; n > 0; --n) {
          const int x = in.next16() % pc::kScreenWidth, y = in.next() % pc::kScreenHeight;
          frame.pixels[y * pc::kScreenWidth + x] = static_cast<std::uint8_t>(in.next());
        }
      }
    }
    frames.push_back(frame);
  }
  return frames;
}

void Drop_Repeats(std::vector<Screen>& screens) {
  screens.erase(std::unique(screens.begin(), screens.end()), screens.end());
}

// The screens a viewer shows after each image, and the delays in all.
std::vector<Screen> Read_Back(const std::string& path, long& total_delay) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) std::abort();
  if (gif->SWidth != pc::kScreenWidth || gif->SHeight != pc::kScreenHeight || gif->SColorMap == nullptr) std::abort();
  std::vector<Screen> shown;
  Screen screen;
  total_delay = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1 || d.Left + d.Width > pc::kScreenWidth ||
        d.Top + d.Height > pc::kScreenHeight || map->ColorCount != 256) {
      std::abort();
    }
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK || control.TransparentColor != NO_TRANSPARENT_COLOR) {
      std::abort();
    }
    total_delay += control.DelayTime;
    // Pixels outside the image keep the colours they were shown in, so a
    // change of colours must come as a whole screen.
    const bool whole = d.Left == 0 && d.Top == 0 && d.Width == pc::kScreenWidth && d.Height == pc::kScreenHeight;
    for (int k = 0; k < 256; ++k) {
      const GifColorType& c = map->Colors[k];
      const pc::Rgb colour = {c.Red, c.Green, c.Blue};
      if (!whole && !(screen.colours[static_cast<std::size_t>(k)] == colour)) std::abort();
      screen.colours[static_cast<std::size_t>(k)] = colour;
    }
    for (int r = 0; r < d.Height; ++r)
      for (int c = 0; c < d.Width; ++c)
        screen.pixels[(d.Top + r) * pc::kScreenWidth + d.Left + c] = image.RasterBits[r * d.Width + c];
    shown.push_back(screen);
  }
  DGifCloseFile(gif, &error);
  return shown;
}

// A folder of its own for the recording, which must not exist beforehand.
struct Scratch_Folder {
  Scratch_Folder() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder = std::string(base) + "/mode13-fuzz-gif-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
  }
  ~Scratch_Folder() { rmdir(folder.c_str()); }
  std::string folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch_Folder scratch;
  const std::string path = scratch.folder + "/capture.gif";
  const std::vector<Screen> frames = Frames_Of(Reader(data, size));

  {
    pc::GifRecorder recorder(path);
    for (std::size_t n = 0; n < frames.size(); ++n) {
      recorder.show(pc::Frame{frames[n].pixels, frames[n].colours, static_cast<long>(n + 1)});
    }
    recorder.finish();
  }

  std::vector<Screen> recorded;
  long expected_delay = 0;
  for (std::size_t n = 0; n < frames.size(); n += 2) {
    recorded.push_back(frames[n]);
    expected_delay += Delays[(n / 2) % std::size(Delays)];
  }
  Drop_Repeats(recorded);
  long total_delay = 0;
  std::vector<Screen> shown = Read_Back(path, total_delay);
  Drop_Repeats(shown);
  if (shown != recorded || total_delay != expected_delay) std::abort();
  if (unlink(path.c_str()) != 0) std::abort();
  return 0;
}
