// Exit status 0 when a GIF capture shows, image after image, frames that a
// recording folder holds, in their order: the same indices through the same
// colours. For the window tests, which run in a shell.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/gif_read.h"
#include "tests/support/blown_up.h"
#include "tests/support/png_read.h"
#include "os/command_line.h"

namespace {

// Checks the size first, then has is_blown_up compare the image's screen with the frame's indices
// at the GIF's size. Colours are compared last, and only for indices the frame's pixels use, so
// palette entries that no pixel uses may differ.
bool shows(const GifRecording& gif, const GifImage& image, const IndexedImage& frame) {
  if (frame.width != 320 || frame.height != 200 ||
      !is_blown_up(image.screen, gif.width, gif.height, frame.pixels, frame.width, frame.height)) {
    return false;
  }
  return std::all_of(frame.pixels.begin(), frame.pixels.end(), [&](std::uint8_t index) {
    // An index past the end of either table counts as a mismatch, and testing that first keeps
    // both lookups in range.
    return index < image.colours.size() && index < frame.palette.size() && image.colours[index] == frame.palette[index];
  });
}

constexpr const char* kUsage = "usage: gif_of_frames CAPTURE.gif FRAMES_FOLDER\n";

}  // namespace

int main(int argc, char** argv) {
  if (os::answered_help(argc, argv, kUsage,
                           "Checks that a GIF capture shows, image after image, frames that a recording\n"
                           "folder holds, in their order: the same indices through the same colours.\n"
                           "Status: 0 it does, 1 it does not (or the GIF is no capture of the frame or its\n"
                           "whole-number blow-up), 2 wrong arguments.\n")) {
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto gif = read_gif(argv[1]);
  if (!gif || gif->width % 320 != 0 || gif->height % 200 != 0 || gif->images.size() < 2) {
    std::fprintf(stderr, "gif_of_frames: %s is no complete GIF of 320 x 200, or blown up, of two images or more\n",
                 argv[1]);
    return 1;
  }
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2])) names.push_back(entry.path());
  // A directory is listed in no set order, so the paths are sorted as text: frame order holds only
  // if numbers in the names are zero-padded, as "10" sorts before "9".
  std::sort(names.begin(), names.end());
  // Carried from one image to the next and never reset, which is what enforces the order. Images
  // matching files 1, 3 and 5 pass, with 2 and 4 skipped.
  std::size_t next = 0;
  for (std::size_t i = 0; i < gif->images.size(); ++i) {
    for (;; ++next) {
      if (next == names.size()) {
        std::fprintf(stderr, "gif_of_frames: image %zu of %s is none of the later frames\n", i + 1, argv[1]);
        return 1;
      }
      const auto frame = read_indexed_png(names[next].string());
      // A file that does not read as an indexed PNG is passed over like a frame that does not
      // match.
      if (frame && shows(*gif, gif->images[i], *frame)) break;
    }
    // Without this step two equal images in a row could both match one file.
    ++next;
  }
  return 0;
}
