// The formats left to SDL2_image. Its readers trust their headers, so
// these run only in the child process of sandbox.h, behind a header check.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "converter/readers/format_readers.h"
#include "os/c_handle.h"

namespace readers {

namespace {

using Surface = os::CHandle<SDL_Surface, SDL_FreeSurface>;

// The surface's own indices, when it has them and nothing is see-through.
bool take_indices(SDL_Surface* surface, DecodedPhoto& photo) {
  const SDL_Palette* palette = surface->format->palette;
  if (surface->format->format != SDL_PIXELFORMAT_INDEX8 || palette == nullptr || SDL_HasColorKey(surface)) {
    return false;
  }
  std::vector<std::uint8_t> indices;
  indices.reserve(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
  const auto* bytes = static_cast<const std::uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y) {
    const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      if (row[x] >= palette->ncolors || palette->colors[row[x]].a != 255) return false;
      indices.push_back(row[x]);
    }
  }
  for (int i = 0; i < palette->ncolors && i < 256; ++i) {
    photo.palette[i] = {palette->colors[i].r, palette->colors[i].g, palette->colors[i].b};
  }
  photo.indices = std::move(indices);
  return true;
}

}  // namespace

void close_sdl_input(SDL_RWops* stream) { SDL_RWclose(stream); }

SdlInput sdl_input(int fd) {
  // A stream of the C library's over the descriptor: reads and seeks only.
  std::FILE* file = ::fdopen(::dup(fd), "rb");
  if (file == nullptr) throw PhotoError(std::string("cannot read the reader's input: ") + std::strerror(errno));
  SdlInput stream(SDL_RWFromFP(file, SDL_TRUE));
  if (!stream) {
    std::fclose(file);
    throw PhotoError(std::string("cannot read the reader's input (") + SDL_GetError() + ")");
  }
  return stream;
}

DecodedPhoto read_with_sdl(SdlInput input, const std::string& type) {
  // Handed over: the loader closes it.
  Surface loaded(IMG_LoadTyped_RW(input.release(), 1, type.c_str()));
  if (!loaded) {
    const std::string reason = IMG_GetError();
    throw PhotoError(reason.empty() ? "not a readable picture" : "not a readable picture (" + reason + ")");
  }
  check_size(loaded->w, loaded->h);
  DecodedPhoto photo;
  photo.width = loaded->w;
  photo.height = loaded->h;
  if (take_indices(loaded.get(), photo)) return photo;
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) throw PhotoError(std::string("cannot convert its pixels (") + SDL_GetError() + ")");
  loaded.reset();
  const std::size_t row_bytes = static_cast<std::size_t>(photo.width) * 4;
  photo.rgba.resize(row_bytes * static_cast<std::size_t>(photo.height));
  for (int y = 0; y < photo.height; ++y) {
    std::memcpy(photo.rgba.data() + static_cast<std::size_t>(y) * row_bytes,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                row_bytes);
  }
  return photo;
}

}  // namespace readers
