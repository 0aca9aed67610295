// The emulated PC's settings, read from the environment when it is switched
// on. The programs never see them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/capture_settings.h"
#include "pc/core/key_script.h"
#include "pc/core/look.h"
#include "pc/core/view.h"

namespace pc {

// The refresh rate of mode 13h: the pace of the PC's own clock.
inline constexpr double kRefreshRate = 70.086;

struct Settings {
  bool headless = false;                // VGA_HEADLESS=1: no window
  std::optional<long> frames;           // VGA_FRAMES=N: switch off after the N-th present
  std::vector<ScriptItem> keys;         // VGA_KEYS=SCRIPT
  std::string key_script;               // the same, as given
  std::optional<double> fps;            // VGA_FPS=R; unset: the default for the output
  bool vsync = false;                   // VGA_VSYNC=1: presents in step with the host display
  Aspect aspect = Aspect::screen_4_3;   // VGA_ASPECT=square: the window shows square pixels
  std::string captures_dir;             // VGA_CAPTURES=DIR: screenshots and GIF captures; empty: here
  CaptureSettings capture;              // VGA_RECORD, VGA_CAPTURE_*, VGA_FRAMES=loop, VGA_REPLAY_SECONDS
  int speed_step = 0;                   // VGA_SPEED=R: the pace times 2 to this power (speed.h)
  Look look = Look::sharp;              // VGA_LOOK=sharp|pixel|crt: how the window shows the frame
  std::string picture_name;             // VGA_PICTURE_NAME=NAME: the photo the picture was made from
  std::string converter;                // VGA_CONVERTER=PATH: makes the picture from a dropped photo
  std::string replay;                   // VGA_REPLAY=FILE: runs the recipe FILE carries

  // 70.086 presents a second with a window (the refresh rate of mode 13h),
  // unlimited headless or when the host display sets the pace; 0 means
  // unlimited.
  double presents_per_second() const { return fps ? *fps : (headless || vsync ? 0.0 : kRefreshRate); }
};

// Looks a variable up; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// Reads every VGA_* setting. A malformed value throws Failure, one line that
// names the setting.
Settings read_settings(const Environment& env);

// Reads them from the process's environment.
Settings environment_settings();

}  // namespace pc
