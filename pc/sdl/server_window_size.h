// The size a window really has on the desktop, asked of the display server
// itself: SDL takes a fullscreen request as done, and on an X server whose
// window manager refuses it (or where there is none) goes on believing the
// window is the screen's size.
#pragma once

#include <SDL.h>

#include <optional>

namespace pc {

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The window's size in the X server's own words; nothing where the window
// is not an X11 one, or the server would not say.
std::optional<WindowSize> server_window_size(SDL_Window* window);

}  // namespace pc
