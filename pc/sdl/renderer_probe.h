// Which present path (present_path.h) SDL's own choice of renderer leads
// to, found out in a child process. Learning it means making a renderer and,
// for OpenGL, reading GL_RENDERER, which maps the driver; where that is a
// software rasteriser (Mesa's llvmpipe and LLVM: some 60 MB, and a thread
// per core) the renderer is dropped for the framebuffer, yet the driver
// would stay mapped in this process for the rest of the run.
#pragma once

#include <SDL.h>

#include <optional>

#include "pc/sdl/present_path.h"

namespace pc {

// The path for a renderer SDL made, `info` being what SDL says of it; for
// OpenGL its context must be the current one. `forced`: see
// choose_present_path.
PresentPath path_for(const SDL_RendererInfo& info, bool forced);

// Makes a hidden window and SDL's own choice of renderer in a child process
// and returns the path it leads to; nothing when the child could not tell
// (no fork here, no display, a child that failed or took too long). Call it
// before SDL_Init, with the hints already set: the child inherits them and
// makes its own connection to the display.
std::optional<PresentPath> probe_present_path(bool vsync);

// A connection to the X server held from before the probe until this
// process has made its own: a server whose last client leaves resets
// itself, and refuses whoever connects meanwhile (Xvfb without a window
// manager, as xvfb-run starts it, would refuse the window after the probe).
// Does nothing where there is no X server to hold.
class DisplayKeptUp {
 public:
  DisplayKeptUp();
  ~DisplayKeptUp();
  DisplayKeptUp(const DisplayKeptUp&) = delete;
  DisplayKeptUp& operator=(const DisplayKeptUp&) = delete;

 private:
  void* display_ = nullptr;
};

}  // namespace pc
