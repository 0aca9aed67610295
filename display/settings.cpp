/*
 * Reads the PC's settings from environment variables, through a lookup the caller passes in. Each
 * value is parsed strictly as a whole string, and the first bad one stops the reading with a
 * message naming its variable.
 */
#include "settings.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace pc {

namespace {

// from_chars takes no leading space or plus sign and reports overflow; the end check refuses
// trailing text such as "10x".
bool parse_whole(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Fixed format stops at an exponent, so "1e3" fails the end check; "inf" and "nan" do parse, hence
// isfinite.
bool parse_rate(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value) && value >= 0;
}

bool names_a_gif(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ending = path.substr(path.size() - 4);
  // tolower is undefined for negative values, which a plain char may hold.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".gif";
}

}  // namespace

// On false, settings keeps what was read before the bad variable.
bool read_settings(const Environment& env, Settings& settings, std::string& error) {
  settings = Settings{};
  auto get = [&](const char* name) -> std::optional<std::string> {
    const char* value = env(name);
    if (!value || !*value) return std::nullopt;  // unset and empty mean the default
    return std::string(value);
  };
  auto fail = [&](const char* name, const std::string& value, const std::string& expected) {
    error = std::string(name) + ": '" + value + "' is not " + expected;
    return false;
  };

  if (auto v = get("VGA_HEADLESS")) {
    if (*v != "0" && *v != "1") return fail("VGA_HEADLESS", *v, "0 or 1");
    settings.headless = (*v == "1");
  }
  if (auto v = get("VGA_FRAMES")) {
    long n = 0;
    if (!parse_whole(*v, n) || n < 1) return fail("VGA_FRAMES", *v, "a whole number of frames, 1 or more");
    settings.frames = n;
  }
  // "out/Clip.GIF" goes to record_gif, "shots" to record_dir; the other stays at its default.
  if (auto v = get("VGA_RECORD")) (names_a_gif(*v) ? settings.record_gif : settings.record_dir) = *v;
  if (auto v = get("VGA_KEYS")) {
    std::string why;
    if (!parse_key_script(*v, settings.keys, why)) {
      error = "VGA_KEYS: " + why;
      return false;
    }
  }
  if (auto v = get("VGA_VSYNC")) {
    if (*v != "0" && *v != "1") return fail("VGA_VSYNC", *v, "0 or 1");
    settings.vsync = (*v == "1");
  }
  if (auto v = get("VGA_FPS")) {
    double r = 0;
    if (!parse_rate(*v, r)) return fail("VGA_FPS", *v, "a rate in presents a second, 0 or more (0: unlimited)");
    settings.fps = r;
  }
  return true;
}

}  // namespace pc
