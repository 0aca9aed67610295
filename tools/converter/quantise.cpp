#include "tools/converter/quantise.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/converter/six_bit_colour.h"

namespace pictures {

namespace {

struct Liq {
  liq_attr* attr = liq_attr_create();
  liq_image* image = nullptr;
  liq_result* result = nullptr;
  Liq() = default;
  Liq(const Liq&) = delete;
  Liq& operator=(const Liq&) = delete;
  ~Liq() {
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    if (attr) liq_attr_destroy(attr);
  }
};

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

int distance(const liq_color& a, const Rgb& b) {
  const int dr = a.r - b[0], dg = a.g - b[1], db = a.b - b[2];
  return dr * dr + dg * dg + db * db;
}

}  // namespace

IndexedPicture quantise(const RgbImage& image, const PaletteRules& rules, const std::vector<bool>& is_backdrop) {
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // Each colour is first rounded to the nearest one the display can show,
  // so that dithering spreads only the palette's error, not the display's:
  // a flat area of a colour the display lacks stays flat.
  const auto shown = [&](std::size_t at) { return shown8(image.rgb[at]); };
  std::vector<liq_color> rgba(count);
  for (std::size_t i = 0; i < count; ++i) rgba[i] = {shown(3 * i), shown(3 * i + 1), shown(3 * i + 2), 255};
  // The background as the display will show it, so that it is matched exactly.
  const Rgb shown_background = shown8(rules.background);

  QuantiserThreads::use_for(count);
  Liq liq;
  if (liq.attr == nullptr) throw std::runtime_error("colour reduction could not start");
  check(liq_set_max_colors(liq.attr, rules.last_usable + 1), "setting the colour count");
  // The display keeps 6 bits a component: choosing among those colours only
  // spends none of the palette on differences it cannot show.
  check(liq_set_min_posterization(liq.attr, 2), "setting the precision");
  check(liq_set_speed(liq.attr, 1), "setting the speed");
  liq.image = liq_image_create_rgba(liq.attr, rgba.data(), image.width, image.height, 0);
  if (liq.image == nullptr) throw std::runtime_error("colour reduction could not take the picture");
  check(liq_image_add_fixed_color(liq.image, {shown_background[0], shown_background[1], shown_background[2], 255}),
        "reserving the background");
  check(liq_image_quantize(liq.image, liq.attr, &liq.result), "choosing the palette");
  check(liq_set_dithering_level(liq.result, rules.dither ? 1.0f : 0.0f), "setting the dithering");
  std::vector<std::uint8_t> chosen(count);
  check(liq_write_remapped_image(liq.result, liq.image, chosen.data(), chosen.size()), "mapping the pixels");
  const liq_palette* palette = liq_get_palette(liq.result);

  // The background moves to entry 0, every other colour up behind it.
  unsigned background_entry = 0;
  for (unsigned i = 1; i < palette->count; ++i) {
    if (distance(palette->entries[i], shown_background) < distance(palette->entries[background_entry], shown_background)) {
      background_entry = i;
    }
  }
  IndexedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  std::array<std::uint8_t, 256> moved{};
  std::uint8_t next = 1;
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    const std::uint8_t to = i == background_entry ? 0 : next++;
    moved[i] = to;
    picture.palette[to] = {narrow8(c.r), narrow8(c.g), narrow8(c.b)};
  }
  picture.palette[0] = narrow8(rules.background);
  picture.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const bool backdrop = !is_backdrop.empty() && is_backdrop[i];
    picture.pixels[i] = backdrop ? 0 : moved[chosen[i]];
  }
  return picture;
}

}  // namespace pictures
