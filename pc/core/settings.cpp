/*
 * Builds one Settings value from the VGA_* variables, starting at the struct's defaults and
 * overwriting only what is set. Each lookup goes through the caller's Environment function, for
 * which environment_settings supplies the process's own variables. A value refused here throws out
 * of read_settings, so the caller never gets a half-read result.
 */
#include "pc/core/settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "pc/core/failure.h"
#include "pc/core/speed.h"
#include "pc/core/switch_words.h"
#include "pc/core/text.h"

namespace pc {

namespace {

// True only when the whole text is one number that fits a long: "12x" stops short of the end and
// is refused, though `value` is 12 by then, so use it only on true. A minus sign parses; the range
// is the caller's to check.
bool parse_whole(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Digits with at most one decimal point, checked by hand: not every
// standard library has from_chars for floating point.
bool parse_rate(const std::string& text, double& value) {
  const auto point = text.find('.');
  const bool digits_only = text.find_first_not_of("0123456789.") == std::string::npos &&
                           (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
  // A lone "." has no digit and is refused; "60." and ".5" pass. No sign or exponent gets this
  // far, so the rate is never negative.
  if (!digits_only || text.find_first_of("0123456789") == std::string::npos) return false;
  value = std::strtod(text.c_str(), nullptr);
  // A very long run of digits overflows to infinity, which is refused here.
  return std::isfinite(value);
}

[[noreturn]] void refuse(const char* name, const std::string& value, const std::string& expected) {
  throw Failure(std::string(name) + ": '" + value + "' is not " + expected);
}

}  // namespace

Settings read_settings(const Environment& env) {
  Settings settings;
  auto get = [&](const char* name) -> std::optional<std::string> {
    const char* value = env(name);
    if (!value || !*value) return std::nullopt;  // unset and empty mean the default
    return std::string(value);
  };

  const auto read_switch = [&](const char* name, bool& value) {
    const auto v = get(name);
    if (!v) return;
    const std::optional<bool> on = switch_value(*v);
    if (!on) refuse(name, *v, kSwitchWords);
    value = *on;
  };
  read_switch("VGA_HEADLESS", settings.headless);
  bool frames_is_loop = false;
  // This comes before VGA_FRAMES is read as a number: it reports through `frames_is_loop` that the
  // value was a loop form, which parse_whole would refuse.
  settings.capture = read_capture_settings(get, frames_is_loop);
  if (auto v = get("VGA_FRAMES"); v && !frames_is_loop) {
    long n = 0;
    if (!parse_whole(*v, n) || n < 1) refuse("VGA_FRAMES", *v, "a whole number of frames, 1 or more, loop or loop:N");
    settings.frames = n;
  }
  if (auto v = get("VGA_KEYS")) {
    settings.keys = parse_key_script(*v);
    settings.key_script = *v;
  }
  if (auto v = get("VGA_REPLAY")) settings.replay = *v;
  if (auto v = get("VGA_CAPTURES")) settings.captures_dir = *v;
  if (auto v = get("VGA_PICTURE_NAME")) {
    // Said in a one-line title: no control character breaks it.
    for (char& c : *v) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
      // letters of a UTF-8 name would turn into question marks.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    settings.picture_name = *v;
  }
  read_switch("VGA_VSYNC", settings.vsync);
  if (auto v = get("VGA_CONVERTER")) settings.converter = *v;
  if (auto v = get("VGA_ASPECT")) {
    if (*v != "square" && *v != "4:3") refuse("VGA_ASPECT", *v, "square or 4:3");
    settings.aspect = *v == "square" ? Aspect::square_pixels : Aspect::screen_4_3;
  }
  if (auto v = get("VGA_FPS")) {
    double r = 0;
    if (!parse_rate(*v, r)) refuse("VGA_FPS", *v, "a rate in presents a second, 0 or more (0: unlimited)");
    // A stored 0 differs from unset: with a window and no vsync, 0 runs unlimited and unset gives
    // kRefreshRate.
    settings.fps = r;
  }
  if (auto v = get("VGA_SPEED")) {
    const auto step = speed_named(*v);
    if (!step) refuse("VGA_SPEED", *v, "a speed of 1/8, 1/4, 1/2, 1, 2, 4 or 8");
    settings.speed_step = *step;
  }
  if (auto v = get("VGA_LOOK")) {
    const auto look = look_named(*v);
    if (!look) refuse("VGA_LOOK", *v, "sharp, pixel or crt");
    settings.look = *look;
  }
  return settings;
}

Settings environment_settings() {
  return read_settings([](const char* name) { return std::getenv(name); });
}

}  // namespace pc
