// An animated GIF file (GIF89a, looping forever) written frame by frame with
// giflib. It is written under a temporary name beside its own and takes its
// name only when complete, so a file of that name is never half-written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/core/colour_table.h"

struct GifFileType;

namespace pc {

using Palette = std::array<Rgb8, 256>;

class GifWriter {
 public:
  // Starts the file: a `width` x `height` screen with `global` as its colour
  // table. Throws Failure when it cannot be made.
  GifWriter(std::string path, int width, int height, const Palette& global);
  // Without close(), the temporary file is removed: nothing is left.
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // One image of `width` x `height` palette indices (row-major, `pitch`
  // bytes from row to row) at (left, top), left in place for the next, shown
  // for `delay` hundredths of a second; `local` is its own colour table, or
  // null for the global one. Throws Failure.
  void put_image(int left, int top, int width, int height, const std::uint8_t* pixels, int pitch,
                 const Palette* local, int delay);
  // Writes the trailer and gives the file its name. Throws Failure, and
  // leaves nothing behind then.
  void close();

  // The file being written, under its temporary name, until close().
  const std::string& temporary_path() const { return temporary_; }

 private:
  [[noreturn]] void fail(const std::string& what);
  void discard();

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  GifFileType* gif_ = nullptr;
};

}  // namespace pc
