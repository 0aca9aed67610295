#include "converter/quantise.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "converter/six_bit_colour.h"
#include "os/c_handle.h"

namespace pictures {

namespace {

using LiqAttributes = os::CHandle<liq_attr, liq_attr_destroy>;
using LiqImage = os::CHandle<liq_image, liq_image_destroy>;
using LiqResult = os::CHandle<liq_result, liq_result_destroy>;

void check(liq_error error, const char* step) {
  if (error != LIQ_OK) throw std::runtime_error(std::string("colour reduction failed while ") + step);
}

// libimagequant is built with OpenMP, whose default is a thread per core,
// each spinning between the library's many short parallel steps. Measured
// on a 15-core machine shared with other builds, two threads save 12 % of
// the wall time at 64000 pixels for 1.6 x the CPU time, 24 % at a megapixel
// for 1.15 x; a thread per core costs 4 to 15 x the CPU time and, on a busy
// machine, wall time too. The colours chosen are the same whatever the
// count. So: one thread for what the demos take (a page is 64000 pixels),
// a few from a megapixel on, never more than the runtime would use
// (OMP_NUM_THREADS holds). The runtime is asked through its own symbols,
// found at run time: the library's runtime is the one set, whichever
// compiler built ours, and a library built without OpenMP needs nothing.
class QuantiserThreads {
 public:
  static void use_for(std::size_t pixels) {
    static const QuantiserThreads runtime;
    if (runtime.set_ == nullptr) return;
    constexpr std::size_t kThreadsPay = 1'000'000;
    constexpr int kMostThreads = 4;
    runtime.set_(pixels < kThreadsPay ? 1 : std::min(kMostThreads, runtime.most_));
  }

 private:
  QuantiserThreads() {
#ifndef __EMSCRIPTEN__
    using Get = int (*)();
    const auto get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    set_ = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    most_ = get != nullptr ? std::max(1, get()) : 1;
#endif
    // The page's copy (web/deps.sh) has no OpenMP, and WebAssembly no
    // dlsym without dynamic linking: nothing to ask or set.
  }
  void (*set_)(int) = nullptr;
  int most_ = 1;
};

int distance(const Rgb& a, const Rgb& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The picture's palette once chosen: what each of the quantiser's entries
// becomes, and the colours (8-bit, as shown) of the result's entries.
struct Chosen {
  std::array<std::uint8_t, 256> index_of{};  // by the quantiser's entry
  std::vector<Rgb> shown;                    // by the result's index; entry 0 the background
};

// A given palette: each of the quantiser's entries (the given colours
// themselves) goes back to the first index that has its colour, the
// background's colour to 0.
Chosen given_order(const std::vector<Rgb>& palette, const std::vector<Rgb>& given_shown) {
  Chosen chosen;
  chosen.shown = given_shown;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    std::size_t best = 0;
    for (std::size_t k = 0; k < given_shown.size(); ++k) {
      if (distance(given_shown[k], palette[i]) < distance(given_shown[best], palette[i])) best = k;
    }
    chosen.index_of[i] = static_cast<std::uint8_t>(best);
  }
  return chosen;
}

// The 8 x 8 Bayer matrix: each threshold from 0 to 63 once, neighbours far apart.
int bayer(int x, int y) {
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    value |= ((xb ^ yb) << (2 * (2 - bit) + 1)) | (yb << (2 * (2 - bit)));
  }
  return value;
}

// Ordered dithering: each pixel moved by its place's threshold, then its
// nearest colour. The pattern belongs to the picture's pixels, so it turns
// with the picture instead of crawling over it. The thresholds span the
// usual distance between neighbouring colours of the palette.
std::vector<std::uint8_t> ordered(const std::vector<liq_color>& rgba, int width, const Chosen& chosen, float amount) {
  const std::vector<Rgb>& colours = chosen.shown;
  std::vector<int> gaps;
  for (std::size_t i = 1; i < colours.size(); ++i) {
    int nearest = 1 << 30;
    for (std::size_t k = 1; k < colours.size(); ++k) {
      if (k != i) nearest = std::min(nearest, distance(colours[i], colours[k]));
    }
    if (nearest != 1 << 30) gaps.push_back(nearest);
  }
  double spread = 0;
  if (!gaps.empty()) {
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    // The thresholds move a pixel along the grey diagonal, sqrt(3) times
    // as far as along each component.
    spread = std::sqrt(static_cast<double>(gaps[gaps.size() / 2]) / 3) * amount;
  }
  std::array<int, 64> offsets{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      offsets[static_cast<std::size_t>(y * 8 + x)] = static_cast<int>(std::lround(((bayer(x, y) + 0.5) / 64 - 0.5) * spread));
    }
  }
  // The nearest colour of each 6-bit colour, found once.
  std::vector<std::int16_t> nearest(1 << 18, -1);
  const auto nearest_to = [&](const Rgb& colour) {
    const Rgb six = narrow8(colour);
    std::int16_t& known = nearest[static_cast<std::size_t>(six.r << 12 | six.g << 6 | six.b)];
    if (known < 0) {
      const Rgb shown = widen6(six);
      std::size_t best = 0;
      for (std::size_t k = 1; k < colours.size(); ++k) {
        if (distance(colours[k], shown) < distance(colours[best], shown)) best = k;
      }
      known = static_cast<std::int16_t>(best);
    }
    return static_cast<std::uint8_t>(known);
  };
  std::vector<std::uint8_t> indices(rgba.size());
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<std::size_t>(width)), y = static_cast<int>(i / static_cast<std::size_t>(width));
    const int offset = offsets[static_cast<std::size_t>((y & 7) * 8 + (x & 7))];
    const auto moved = [&](std::uint8_t c) { return static_cast<std::uint8_t>(std::clamp(c + offset, 0, 255)); };
    indices[i] = nearest_to({moved(rgba[i].r), moved(rgba[i].g), moved(rgba[i].b)});
  }
  return indices;
}

// The quantiser's speed for choosing a picture's own palette among all
// 8-bit colours: on a 320 x 200 photo 5 takes 45 % of the time of 1 and
// 65 % of 3's, for at most 0.1 dB less (bench/picture_quality); from 6 on
// it loses up to 1 dB on some pictures. Mapping onto colours already
// chosen is quick at any speed, and 1 gives it the most careful dithering.
constexpr int kChoosingSpeed = 5;

// One run of the quantiser over the picture: a palette of at most `most`
// colours, the fixed ones among them, chosen at `bits_dropped` fewer bits
// than 8 a component, and the pixels mapped onto it.
struct Mapped {
  std::vector<Rgb> palette;  // the quantiser's entries
  std::vector<std::uint8_t> pixels;
};

Mapped run_quantiser(const std::vector<liq_color>& rgba, int width, int height, int most,
                     const std::vector<Rgb>& fixed, int bits_dropped, float dithering, int speed = 1) {
  const LiqAttributes attr(liq_attr_create());
  if (!attr) throw std::runtime_error("colour reduction could not start");
  check(liq_set_max_colors(attr.get(), most), "setting the colour count");
  check(liq_set_min_posterization(attr.get(), bits_dropped), "setting the precision");
  check(liq_set_speed(attr.get(), speed), "setting the speed");
  const LiqImage image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  if (!image) throw std::runtime_error("colour reduction could not take the picture");
  for (const Rgb& colour : fixed) {
    check(liq_image_add_fixed_color(image.get(), {colour.r, colour.g, colour.b, 255}), "fixing a colour");
  }
  liq_result* chosen = nullptr;
  const liq_error quantised = liq_image_quantize(image.get(), attr.get(), &chosen);
  const LiqResult result(chosen);
  check(quantised, "choosing the palette");
  check(liq_set_dithering_level(result.get(), dithering), "setting the dithering");
  Mapped mapped;
  mapped.pixels.resize(rgba.size());
  check(liq_write_remapped_image(result.get(), image.get(), mapped.pixels.data(), mapped.pixels.size()),
        "mapping the pixels");
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i) {
    mapped.palette.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
  }
  return mapped;
}

// How far the picture as shown strays from the colours given: the sum of
// squared differences.
std::uint64_t error_of(const std::vector<liq_color>& rgba, const std::vector<std::uint8_t>& indices,
                       const std::vector<Rgb>& shown) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const Rgb& c = shown[indices[i]];
    const int dr = rgba[i].r - c.r, dg = rgba[i].g - c.g, db = rgba[i].b - c.b;
    sum += static_cast<std::uint64_t>(dr * dr + dg * dg + db * db);
  }
  return sum;
}

struct Result {
  std::vector<Rgb> shown;  // by index, 8-bit as the display shows them; entry 0 the background
  std::vector<std::uint8_t> indices;
};

Result in_result_order(const Chosen& chosen, const Mapped& mapped) {
  Result result{chosen.shown, {}};
  result.indices.resize(mapped.pixels.size());
  for (std::size_t i = 0; i < mapped.pixels.size(); ++i) result.indices[i] = chosen.index_of[mapped.pixels[i]];
  return result;
}

std::vector<Rgb> as_shown(std::vector<Rgb> colours) {
  for (Rgb& colour : colours) colour = shown8(colour);
  return colours;
}

// The picture's own palette. It is chosen among all 8-bit colours, then
// rounded to the display's; the pixels are mapped both ways and the closer
// kept: dithered onto the 8-bit colours, rounded after (best where flat
// areas of colour lie between the display's), or dithered onto the
// rounded colours themselves, which also spreads the display's rounding
// (best on a photo's fine gradients, by 0.2 to 0.5 dB). Choosing among
// the display's colours from the start came out below both.
Result own_palette(const std::vector<liq_color>& rgba, int width, int height, const PaletteRules& rules,
                   const Rgb& shown_background, float amount) {
  const int most = (rules.colours > 0 ? rules.colours : rules.last_usable) + 1;
  const Mapped eight = run_quantiser(rgba, width, height, most, {shown_background}, 0,
                                     rules.dither == Dither::diffusion ? amount : 0.0f, kChoosingSpeed);
  // The entry nearest the background moves to 0, every other one up behind it.
  const std::vector<Rgb> rounded = as_shown(eight.palette);
  std::size_t background_entry = 0;
  for (std::size_t i = 1; i < rounded.size(); ++i) {
    if (distance(rounded[i], shown_background) < distance(rounded[background_entry], shown_background)) {
      background_entry = i;
    }
  }
  Chosen chosen;
  chosen.shown.resize(rounded.size());
  std::uint8_t next = 1;
  for (std::size_t i = 0; i < rounded.size(); ++i) {
    const std::uint8_t to = i == background_entry ? 0 : next++;
    chosen.index_of[i] = to;
    chosen.shown[to] = rounded[i];
  }
  chosen.shown[0] = shown_background;
  if (rules.dither == Dither::ordered) return {chosen.shown, ordered(rgba, width, chosen, amount)};
  Result first = in_result_order(chosen, eight);

  // The rounded colours, each once, as the only ones to map onto.
  std::vector<Rgb> distinct;
  for (const Rgb& colour : chosen.shown) {
    if (std::find(distinct.begin(), distinct.end(), colour) == distinct.end()) distinct.push_back(colour);
  }
  const Mapped six = run_quantiser(rgba, width, height, std::max<int>(2, static_cast<int>(distinct.size())),
                                   distinct, 2, rules.dither == Dither::diffusion ? amount : 0.0f);
  Result second = in_result_order(given_order(six.palette, chosen.shown), six);
  return error_of(rgba, second.indices, second.shown) < error_of(rgba, first.indices, first.shown) ? second : first;
}

// The given palette, as the display shows it: entry 0 the background, the
// entries past the last usable one left out.
Result given_palette(const std::vector<liq_color>& rgba, int width, int height, const PaletteRules& rules,
                     const Rgb& shown_background, float amount) {
  const std::size_t usable =
      std::min<std::size_t>(rules.fixed_palette.size(), static_cast<std::size_t>(rules.last_usable) + 1);
  std::vector<Rgb> given = as_shown({rules.fixed_palette.begin(), rules.fixed_palette.begin() +
                                                                      static_cast<std::ptrdiff_t>(usable)});
  given[0] = shown_background;
  std::vector<Rgb> distinct;
  for (const Rgb& colour : given) {
    if (std::find(distinct.begin(), distinct.end(), colour) == distinct.end()) distinct.push_back(colour);
  }
  const Mapped mapped = run_quantiser(rgba, width, height, std::max<int>(2, static_cast<int>(distinct.size())),
                                      distinct, 2, rules.dither == Dither::diffusion ? amount : 0.0f);
  const Chosen chosen = given_order(mapped.palette, given);
  if (rules.dither == Dither::ordered) return {given, ordered(rgba, width, chosen, amount)};
  return in_result_order(chosen, mapped);
}

}  // namespace

IndexedPicture quantise(const RgbImage& image, const PaletteRules& rules, const std::vector<bool>& is_backdrop) {
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<liq_color> rgba(count);
  for (std::size_t i = 0; i < count; ++i) rgba[i] = {image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2], 255};
  // The background as the display will show it, so that it is matched exactly.
  const Rgb shown_background = shown8(rules.background);
  const float amount = rules.dither == Dither::none ? 0.0f : std::clamp(rules.dither_amount, 0.0f, 1.0f);

  QuantiserThreads::use_for(count);
  const Result result = rules.fixed_palette.empty()
                            ? own_palette(rgba, image.width, image.height, rules, shown_background, amount)
                            : given_palette(rgba, image.width, image.height, rules, shown_background, amount);
  IndexedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  for (std::size_t i = 0; i < result.shown.size(); ++i) picture.palette[i] = narrow8(result.shown[i]);
  picture.palette[0] = narrow8(rules.background);
  picture.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const bool backdrop = !is_backdrop.empty() && is_backdrop[i];
    picture.pixels[i] = backdrop ? 0 : result.indices[i];
  }
  return picture;
}

}  // namespace pictures
