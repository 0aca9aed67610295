// The page's photo converter: the pixels of a photo the browser decoded,
// converted for rotate or torvex by mode13-picture's own conversion, with
// the options of the page's panel (photo_drop.js). worker.js drives it
// from JavaScript.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/readers/decoded_photo.h"
#include "converter/readers/photo_format.h"

namespace {

std::vector<std::uint8_t> photo;      // RGBA, as the browser decoded it
std::vector<std::uint8_t> converted;  // the CEL or PCX file
std::string problem;

}  // namespace

extern "C" {

// Room for a width x height photo's RGBA, for the page to fill; null, with
// the reason in conversion_problem, for a picture larger than the native
// readers take or when there is no memory for it.
EMSCRIPTEN_KEEPALIVE std::uint8_t* photo_pixels(int width, int height) {
  converted.clear();
  photo = {};
  problem.clear();
  try {
    readers::check_size(width, height);
    photo.assign(std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    problem = "not enough memory to convert it";
  } catch (const std::exception& error) {
    problem = error.what();
  }
  return problem.empty() ? photo.data() : nullptr;
}

// Converts the photo into the file named `picture` (a program's picture: a
// .cel name makes a CEL, a .pcx one a PCX, as mode13-picture goes), as
// mode13-picture's options would: `shape` 0 kept, 1 --fill, 2 --stretch;
// `scaling` 0 by itself, 1 --smooth, 2 --nearest; `dither` 0 none, 1
// diffusion, 2 ordered, by `amount` (0 to 1); at most `colours` besides
// the background (0, or more than the file holds: all it holds).
// Returns the file's size, or 0 with the reason in conversion_problem.
EMSCRIPTEN_KEEPALIVE int convert_photo(int width, int height, const char* picture, int shape, int scaling, int dither,
                                       double amount, int colours) {
  problem.clear();
  try {
    const std::optional<pictures::Target> target = pictures::target_for(picture);
    if (target != pictures::Target::cel && target != pictures::Target::pcx) {
      throw std::invalid_argument(std::string("no program reads ") + picture);
    }
    pictures::ConvertOptions options;
    constexpr pictures::Shape kShapes[] = {pictures::Shape::keep, pictures::Shape::fill, pictures::Shape::stretch};
    constexpr pictures::Scaling kScalings[] = {pictures::Scaling::automatic, pictures::Scaling::smooth,
                                               pictures::Scaling::nearest};
    constexpr pictures::Dither kDithers[] = {pictures::Dither::none, pictures::Dither::diffusion,
                                             pictures::Dither::ordered};
    if (shape < 0 || shape > 2 || scaling < 0 || scaling > 2 || dither < 0 || dither > 2 || !(amount >= 0) ||
        amount > 1 || colours < 0) {
      throw std::invalid_argument("options out of range");
    }
    options.shape = kShapes[shape];
    options.scaling = kScalings[scaling];
    options.dither = kDithers[dither];
    options.dither_amount = static_cast<float>(amount);
    options.colours = colours >= 2 && colours < pictures::last_usable(*target) ? colours : 0;
    pictures::SourcePicture source = pictures::from_rgba(width, height, photo, options.background);
    photo = {};  // the largest block, no longer needed while the rest is made
    converted = pictures::convert(source, *target, options);
  } catch (const std::bad_alloc&) {
    problem = "not enough memory to convert it";
  } catch (const std::exception& error) {
    problem = error.what();
  }
  photo = {};
  if (!problem.empty()) converted.clear();
  return static_cast<int>(converted.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* converted_bytes() { return converted.data(); }

EMSCRIPTEN_KEEPALIVE const char* conversion_problem() { return problem.c_str(); }

// "HEIC" or "AVIF" for a file whose first `size` bytes mark it as one, as
// mode13-picture tells them, else "": whether a file the browser cannot
// read goes to the page's own HEIF decoder.
EMSCRIPTEN_KEEPALIVE const char* heif_format(const std::uint8_t* head, int size) {
  const std::optional<readers::PhotoFormat> format =
      readers::photo_format(std::span(head, static_cast<std::size_t>(size)), "");
  const bool heif = format == readers::PhotoFormat::heic || format == readers::PhotoFormat::avif;
  return heif ? readers::format_name(*format) : "";
}

}  // extern "C"
