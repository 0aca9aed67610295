// One reader a format, each over the whole file in memory. Each checks the
// picture's size from the header before it decodes, catches its library's
// warnings and errors (none is printed), gives what decodes of a damaged
// or cut file with a warning, and throws PhotoError otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/readers/decoded_photo.h"
#include "os/c_handle.h"

struct SDL_RWops;  // SDL2's stream, for SdlInput

namespace readers {

using FileBytes = std::span<const std::uint8_t>;

DecodedPhoto read_png(FileBytes file);   // libpng
DecodedPhoto read_jpeg(FileBytes file);  // libjpeg, CMYK and YCCK too
DecodedPhoto read_gif(FileBytes file);   // giflib, the first frame
DecodedPhoto read_webp(FileBytes file);  // libwebp, the first frame of an animation

// The readers run in the child process (see sandbox.h), which readies
// them before it is confined: after that, not even a library can open a
// file.
// libheif: HEIC and AVIF.
void ready_heif();
DecodedPhoto read_heif(FileBytes file);
// SDL2_image: BMP, TGA, TIFF, true-colour PCX, read through the file's
// descriptor, from its start.
// The input is an SDL2 stream over a copy of the descriptor, made before
// the child is confined; read_with_sdl takes it over.
void close_sdl_input(SDL_RWops* stream);  // SDL_RWclose
using SdlInput = os::CHandle<SDL_RWops, close_sdl_input>;
SdlInput sdl_input(int fd);  // throws PhotoError
DecodedPhoto read_with_sdl(SdlInput input, const std::string& type);

// Width and height from a BMP, TGA or TIFF header, checked before the file
// goes to SDL2_image; throws PhotoError for a header too short to hold them
// (a TIFF whose first directory cannot be found is left to libtiff).
void check_bmp_header(FileBytes file);
void check_tga_header(FileBytes file);
void check_tiff_header(FileBytes file);
// The rows, top row 0, that an uncompressed BMP cut short lacks: SDL2_image
// refuses such a file whole, so it is padded here with zeros up to the
// size its header gives, and the rows are to be blackened after. Nothing
// for a whole or a run-length coded file; throws PhotoError when not even
// one row is there.
struct RowSpan {
  int first = 0, end = 0;
};
RowSpan pad_short_bmp(std::vector<std::uint8_t>& file);
// Whether a TGA holds fewer pixels than its header claims: SDL2_image
// leaves the rest black without a word.
bool tga_ends_early(FileBytes file);

}  // namespace readers
