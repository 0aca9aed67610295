// The one PNG writer: frames as 8-bit indexed PNGs (colour type 3) whose
// palette is the colour table of that moment, for the recorders and the
// screenshots; the picture tools take the same file image in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/core/colour_table.h"
#include "pc/core/failure.h"
#include "os/atomic_file.h"

namespace pc {

// Writes `width` x `height` palette indices, row-major, as the new file
// `path`: whole, or not at all (see os/atomic_file.h), and never in place of a
// file or link already there. With `pc_pixel_aspect` a pHYs chunk says each
// pixel is 5 wide to 6 tall, so viewers that honour it show 320 x 200 at
// 4:3. Throws Failure ("PATH: why", "PATH: already exists") when the file
// cannot be written in full; nothing is left at `path` then. `sync` as in
// os/atomic_file.h. A `recipe` (recipe_text.h) goes in a text chunk.
void write_indexed_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
                       const std::array<Rgb, 256>& palette, bool pc_pixel_aspect = false,
                       os::AtomicFile::Sync sync = os::AtomicFile::Sync::file_and_name,
                       const std::string& recipe = {});

// What a file is for. A frame is recorded beside the animation, so it is
// compressed fast; a picture is written once and kept, so it is compressed
// smaller and says its colours are sRGB, as the picture tools' files always
// have.
enum class PngKind { frame, picture };

// The whole file image: indexed with `palette`, or true colour (colour type
// 2, three bytes a pixel) without one. Throws Failure when libpng refuses
// the picture.
std::vector<std::uint8_t> encode_png(const std::uint8_t* pixels, int width, int height,
                                     const std::array<Rgb, 256>* palette, PngKind kind);

}  // namespace pc
