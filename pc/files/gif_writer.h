// An animated GIF file (GIF89a, looping forever) written frame by frame with
// giflib, into a new file (os/atomic_file.h) that takes its name only when
// complete: a file of that name is never half-written, nor replaced.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/core/colour_table.h"
#include "os/atomic_file.h"
#include "os/c_handle.h"

struct GifFileType;

namespace pc {

using Palette = std::array<Rgb, 256>;

class GifWriter {
 public:
  // Starts `file`, to be named `path`: a `width` x `height` screen with
  // `global` as its colour table; with `pc_pixel_aspect`, each pixel said
  // to be 5 wide to 6 tall (a blown-up screen's are square). Throws Failure
  // when it cannot.
  GifWriter(std::string path, os::AtomicFile file, int width, int height, const Palette& global, bool pc_pixel_aspect = true);
  // Without close(), the file is dropped: nothing is left.
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // One image of `width` x `height` palette indices (row-major, `pitch`
  // bytes from row to row) at (left, top), left in place for the next, shown
  // for `delay` hundredths of a second; `local` is its own colour table, or
  // null for the global one. Throws Failure.
  void put_image(int left, int top, int width, int height, const std::uint8_t* pixels, int pitch,
                 const Palette* local, int delay);
  // A comment extension holding `text` (printable ASCII).
  void put_comment(const std::string& text);
  // Writes the trailer and gives the file its name; a name taken meanwhile
  // is not replaced: the file takes the next name `another_name` gives, or,
  // without one, is dropped. Returns the name it took. Throws Failure, and
  // leaves nothing behind then.
  std::string close(const std::function<std::string()>& another_name = {});

 private:
  [[noreturn]] void fail(const std::string& what);
  void discard();
  static void close_unnamed(GifFileType* gif);  // giflib's close, its result not wanted

  std::string path_;
  os::AtomicFile file_;
  os::CHandle<GifFileType, close_unnamed> gif_;
};

}  // namespace pc
