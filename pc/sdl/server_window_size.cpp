/*
 * Reads a window's size over SDL's own X connection, and gives nothing in builds without X11
 * support.
 */
#include "pc/sdl/server_window_size.h"

#include <SDL_syswm.h>

namespace pc {

std::optional<WindowSize> server_window_size(SDL_Window* window) {
#if defined(MODE13_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version before filling the rest, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return std::nullopt;
  return WindowSize{attributes.width, attributes.height};
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace pc
