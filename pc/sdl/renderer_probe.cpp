#include "pc/sdl/renderer_probe.h"

#include <SDL_opengl.h>

#include <string>

#if defined(MODE13_X11)
#include <X11/Xlib.h>
#endif
#if defined(__unix__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pc {

namespace {

// What draws for the current OpenGL context, as the driver names it; empty
// when no OpenGL context is current.
std::string gl_renderer_name() {
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  if (!SDL_GL_GetCurrentContext()) return {};
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get ? get(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Longer than any display takes to make a renderer; a probe that hangs is
// given up and the choice made here after all.
constexpr int kProbeMilliseconds = 10000;

}  // namespace

PresentPath path_for(const SDL_RendererInfo& info, bool forced) {
  const std::string name = info.name;
  const std::string gl = name.rfind("opengl", 0) == 0 ? gl_renderer_name() : "";
  return choose_present_path(name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl, forced);
}

#if defined(MODE13_X11)
DisplayKeptUp::DisplayKeptUp() : display_(SDL_getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr) {}
DisplayKeptUp::~DisplayKeptUp() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}
#else
DisplayKeptUp::DisplayKeptUp() = default;
DisplayKeptUp::~DisplayKeptUp() = default;
#endif

#if defined(__unix__)

std::optional<PresentPath> probe_present_path(bool vsync) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The child's answer is one byte: the path, or nothing at all. It ends
    // with _exit: the driver's and SDL's clean-up are the kernel's.
    unsigned char answer = 0xFF;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
      SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0) : nullptr;
      SDL_RendererInfo info;
      if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        answer = static_cast<unsigned char>(path_for(info, false));
      }
    }
    if (answer != 0xFF) (void)!write(fds[1], &answer, 1);
    _exit(0);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::optional<PresentPath> path;
  pollfd ready{fds[0], POLLIN, 0};
  unsigned char answer = 0;
  if (poll(&ready, 1, kProbeMilliseconds) == 1 && read(fds[0], &answer, 1) == 1 &&
      answer <= static_cast<unsigned char>(PresentPath::cpu_surface)) {
    path = static_cast<PresentPath>(answer);
  }
  close(fds[0]);
  if (!path) kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return path;
}

#else

std::optional<PresentPath> probe_present_path(bool) { return std::nullopt; }

#endif

}  // namespace pc
