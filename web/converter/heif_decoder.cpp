// The page's HEIC and AVIF decoder, for a browser that reads neither:
// mode13-picture's own HEIF reader over libheif (libde265 and dav1d
// beneath it), built for the page. A module of its own, fetched by the
// converter's worker only when such a photo comes, so the converter stays
// as light for every other photo. The worker hands an instance of it the
// file and takes the upright RGBA the desktop's reader gives; the instance
// then goes, with its memory.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "converter/readers/format_readers.h"

namespace {

std::vector<std::uint8_t> file;
readers::DecodedPhoto photo;
std::string problem;

}  // namespace

extern "C" {

// Room for a file of `size` bytes, for the worker to fill; null when there
// is no memory for it.
EMSCRIPTEN_KEEPALIVE std::uint8_t* heif_file(int size) {
  photo = {};
  try {
    file.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    file = {};
    return nullptr;
  }
  return file.data();
}

// Decodes the file; 1 when the picture is there (heif_width, heif_height,
// heif_pixels), 0 with the reason in heif_problem.
EMSCRIPTEN_KEEPALIVE int heif_decode() {
  problem.clear();
  try {
    photo = readers::read_heif(file);
  } catch (const std::bad_alloc&) {
    problem = "not enough memory to decode it";
  } catch (const std::exception& error) {
    problem = error.what();
  }
  file = {};
  if (!problem.empty()) photo = {};
  return problem.empty() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int heif_width() { return photo.width; }
EMSCRIPTEN_KEEPALIVE int heif_height() { return photo.height; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* heif_pixels() { return photo.rgba.data(); }
EMSCRIPTEN_KEEPALIVE const char* heif_problem() { return problem.c_str(); }

}  // extern "C"
