/*
 * Turns the VGA_* settings, fetched by name through the caller's `get`, into one CaptureSettings,
 * and throws Failure at the first value it cannot take. A single table of formats serves both
 * ways: from a name or a file's ending to a format, and from a format back to its texts. Sizes
 * become scale factors only when asked for, so a size left unset can still depend on whether the
 * recording is a video.
 */
#include "pc/core/capture_settings.h"

#include <charconv>

#include "pc/core/failure.h"
#include "pc/core/text.h"

namespace pc {

namespace {

struct FormatName {
  CaptureFormat format;
  const char* name;
  const char* extension;
};

// The names accepted by VGA_CAPTURE_FORMAT and the endings accepted by VGA_RECORD both come from
// these rows; the texts of the refusals list them by hand and must be kept in step.
constexpr FormatName kFormats[] = {
    {CaptureFormat::gif, "gif", ".gif"},
    {CaptureFormat::apng, "apng", ".apng"},
    {CaptureFormat::mp4, "mp4", ".mp4"},
    {CaptureFormat::webm, "webm", ".webm"},
};

const FormatName& entry(CaptureFormat format) {
  for (const FormatName& f : kFormats) {
    if (f.format == format) return f;
  }
  return kFormats[0];
}

// The extension of the last part of `path`, lower case, with its dot;
// empty when it has none (a dot that begins the name is none either).
std::string extension(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ending = last.substr(dot);
  for (char& c : ending) c = lower_case(c);
  return ending;
}

// The whole text must be the number: "12x" stops short of the end and fails, as do "+5", " 5" and
// one too large for a long. A minus sign does parse, so callers check the range themselves.
bool parse_count(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

[[noreturn]] void refuse(const char* name, const std::string& value, const std::string& expected) {
  throw Failure(std::string(name) + ": '" + value + "' is not " + expected);
}

// The longest span loop:N looks through: its frames are held until the end
// is chosen, compressed, but a bound keeps the memory a run can take sane.
constexpr long kLongestLoopSearch = 2100;  // 30 seconds
constexpr long kLongestReplay = 600;  // seconds

}  // namespace

Scale scale_of(CaptureSize size) {
  switch (size) {
    case CaptureSize::raw:
      return {1, 1};
    case CaptureSize::screen_4_3:
      // Unequal factors change the shape: 320 by 200 becomes 1600 by 1200, which is 4:3.
      return {5, 6};
    case CaptureSize::square:
      return {5, 5};
  }
  return {1, 1};
}

const char* extension_of(CaptureFormat format) { return entry(format).extension; }

const char* name_of(CaptureFormat format) { return entry(format).name; }

bool is_video(CaptureFormat format) { return format == CaptureFormat::mp4 || format == CaptureFormat::webm; }

// A target without a format is a folder: "shots/" by its slash, "shots" for want of an ending.
// "Clip.GIF" is a gif file, while "shots.old" is refused rather than taken for a folder.
RecordTarget record_target(const std::string& value) {
  if (value.back() == '/') return {value, std::nullopt};
  const std::string ending = extension(value);
  if (ending.empty()) return {value, std::nullopt};
  // Tested before the table, which knows only ".apng".
  if (ending == ".png") return {value, CaptureFormat::apng};
  for (const FormatName& f : kFormats) {
    if (ending == f.extension) return {value, f.format};
  }
  throw Failure("VGA_RECORD: '" + value +
                "' names no format written here: FILE.gif, FILE.apng (or .png), FILE.mp4, FILE.webm, or a folder DIR/");
}

// A size that was set wins; unset, a video file gets 4:3 and everything else, a folder included,
// gets raw.
Scale CaptureSettings::record_scale() const {
  if (record.format && is_video(*record.format)) return scale_of(size.value_or(CaptureSize::screen_4_3));
  return scale_of(size.value_or(CaptureSize::raw));
}

CaptureSettings read_capture_settings(const SettingValue& get, bool& frames_is_loop) {
  CaptureSettings settings;
  if (auto v = get("VGA_RECORD")) settings.record = record_target(*v);
  if (auto v = get("VGA_CAPTURE_SIZE")) {
    if (*v == "raw") {
      settings.size = CaptureSize::raw;
    } else if (*v == "4:3") {
      settings.size = CaptureSize::screen_4_3;
    } else if (*v == "square") {
      settings.size = CaptureSize::square;
    } else {
      refuse("VGA_CAPTURE_SIZE", *v, "raw, 4:3 or square");
    }
  }
  if (auto v = get("VGA_CAPTURE_FORMAT")) {
    bool known = false;
    for (const FormatName& f : kFormats) {
      if (*v == f.name) {
        settings.format = f.format;
        known = true;
      }
    }
    if (!known) refuse("VGA_CAPTURE_FORMAT", *v, "gif, apng, mp4 or webm");
  }
  // A video is made to be watched on today's screens: never 320 wide.
  if (settings.size == CaptureSize::raw) {
    if (settings.record.format && is_video(*settings.record.format)) {
      throw Failure("VGA_CAPTURE_SIZE: raw is no size for a video (VGA_RECORD=" + settings.record.path +
                    "): 4:3 or square");
    }
    if (is_video(settings.format)) {
      throw Failure(std::string("VGA_CAPTURE_SIZE: raw is no size for a video (VGA_CAPTURE_FORMAT=") +
                    name_of(settings.format) + "): 4:3 or square");
    }
  }
  if (auto v = get("VGA_REPLAY_SECONDS")) {
    long seconds = 0;
    if (!parse_count(*v, seconds) || seconds < 0 || seconds > kLongestReplay) {
      refuse("VGA_REPLAY_SECONDS", *v, "a whole number of seconds, 0 to 600 (0: none kept)");
    }
    settings.replay_seconds = static_cast<int>(seconds);
  }
  frames_is_loop = false;
  // Only values beginning with "loop" are handled here; for others `frames_is_loop` stays false
  // and the value is left to the caller.
  if (auto v = get("VGA_FRAMES"); v && v->rfind("loop", 0) == 0) {
    frames_is_loop = true;
    LoopEnd loop;
    // A bare "loop" keeps LoopEnd's own default span. "loop:70" leaves ":70", hence 70; "loops",
    // "loop:" and "loop:1" are refused.
    if (*v != "loop") {
      const std::string count = v->substr(4);
      if (count.empty() || count[0] != ':' || !parse_count(count.substr(1), loop.within) || loop.within < 2 ||
          loop.within > kLongestLoopSearch) {
        refuse("VGA_FRAMES", *v, "N, loop, or loop:N with N from 2 to 2100");
      }
    }
    settings.loop = loop;
  }
  return settings;
}

}  // namespace pc
