// The real window of the emulated PC: SDL2, the 320x200 frame shown at 4:3
// (each pixel 5 wide to 6 tall) or with square pixels, letterboxed, sharp,
// in a resizable window.
// Keys come out as XT set 1 scan codes by physical position, and as DOS
// console codes from the window's text input.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/core/colour_table.h"
#include "pc/core/failure.h"
#include "pc/core/key_source.h"
#include "pc/core/look.h"
#include "pc/core/view.h"

namespace pc {

class Window {
 public:
  // Opens the window; throws Failure when it cannot. With `vsync` the
  // presents keep in step with the host display.
  static std::unique_ptr<Window> open(const std::string& title, bool vsync, Aspect aspect = Aspect::screen_4_3);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a 64000-byte frame through the colour table's 8-bit colours.
  void show(const std::uint8_t* frame, const std::array<Rgb, 256>& colours);
  // Takes every pending window event.
  void poll(Input& input);
  void set_title(const std::string& title);
  // How the frame is shown (look.h); the frame shown is drawn again at once,
  // paused as the PC may be.
  void set_look(Look look);

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  // The opening itself: null, and why in `error`, when it fails.
  static std::unique_ptr<Window> attempt(const std::string& title, bool vsync, Aspect aspect, std::string& error);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
