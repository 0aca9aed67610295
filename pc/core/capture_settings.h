// What the PC's captures and recordings are made as: their format, the
// whole-number blow-up of the 320 x 200 frame they are made at, and how a
// run may end on a seamless loop. Read with the other settings.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pc {

enum class CaptureFormat { gif, apng, mp4, webm };

// raw: the frame memory as it is, 320 x 200; screen_4_3: each pixel 5 x 6,
// 1600 x 1200, the PC monitor's shape in square pixels; square: 5 x 5,
// 1600 x 1000.
enum class CaptureSize { raw, screen_4_3, square };

// How many times each frame pixel is repeated across and down.
struct Scale {
  int across = 1;
  int down = 1;
  bool operator==(const Scale&) const = default;
};

Scale scale_of(CaptureSize size);

// The file name's ending for a capture in `format`: ".gif", ".apng", ...
const char* extension_of(CaptureFormat format);
// The format's name in settings and messages: "gif", "apng", ...
const char* name_of(CaptureFormat format);
// A video is always blown up: it is made for screens, never 320 wide.
bool is_video(CaptureFormat format);

// VGA_RECORD's target: a folder of frames (a name ending in '/' or whose
// last part has no extension), or one file in the format its extension
// names. An extension of no format written here throws Failure naming them.
struct RecordTarget {
  std::string path;
  std::optional<CaptureFormat> format;  // none: a folder of PNG frames
};
RecordTarget record_target(const std::string& value);

// VGA_FRAMES=loop or loop:N: the run ends where its output would start
// again (`within` 0), or on the span within the first `within` frames whose
// end leads back into its start most like an ordinary step.
struct LoopEnd {
  long within = 0;
};

// The settings of this file, as read_settings reads them: `get` gives a
// variable's value, none when it is unset or empty.
struct CaptureSettings {
  RecordTarget record;                      // VGA_RECORD; an empty path: none
  std::optional<CaptureSize> size;          // VGA_CAPTURE_SIZE; unset: 4:3 for the keys, raw for VGA_RECORD
  CaptureFormat format = CaptureFormat::gif;  // VGA_CAPTURE_FORMAT: the capture key's
  std::optional<LoopEnd> loop;              // VGA_FRAMES=loop[:N]
  int replay_seconds = 10;                  // VGA_REPLAY_SECONDS: the last seconds kept; 0: none

  // The blow-up of the keys' captures, and of VGA_RECORD's file.
  Scale key_scale() const { return scale_of(size.value_or(CaptureSize::screen_4_3)); }
  Scale record_scale() const;
};

using SettingValue = std::function<std::optional<std::string>(const char* name)>;
// Reads VGA_RECORD, VGA_CAPTURE_SIZE, VGA_CAPTURE_FORMAT, VGA_REPLAY_SECONDS
// and the loop forms of VGA_FRAMES (a number there is not this file's: it
// is left, and `frames_is_loop` says which it was).
CaptureSettings read_capture_settings(const SettingValue& get, bool& frames_is_loop);

}  // namespace pc
