#include "pc/sdl/renderer_probe.h"

#include <SDL_opengl.h>

#include <string>

#if defined(MODE13_X11)
#include <X11/Xlib.h>
#endif
#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "os/child_process.h"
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

namespace {

// The probe's side: the path, one byte on what was its standard output,
// or nothing at all. Anything a driver prints there goes nowhere instead.
int say_the_path(bool vsync) {
  const int answer_to = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (answer_to < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) return 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0) : nullptr;
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return 1;
  const auto answer = static_cast<unsigned char>(path_for(info, false));
  return write(answer_to, &answer, 1) == 1 ? 0 : 1;
}

}  // namespace

std::optional<PresentPath> probe_present_path(bool vsync) {
  os::ChildSetup probe;
  probe.name = "the renderer probe";
  // It ends as a child started this way does, with _exit: the driver's
  // and SDL's clean-up are the kernel's.
  probe.body = [vsync] { return say_the_path(vsync); };
  probe.output = os::Stream::piped();
  try {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeMilliseconds);
    const os::Heard heard = os::run_child(probe, {.most_output = 1, .deadline = deadline});
    if (heard.output.size() == 1 && heard.output[0] <= static_cast<unsigned char>(PresentPath::cpu_surface)) {
      return static_cast<PresentPath>(heard.output[0]);
    }
  } catch (const os::Failure&) {
    // No probe: the choice is made here after all.
  }
  return std::nullopt;
}

#else

std::optional<PresentPath> probe_present_path(bool) { return std::nullopt; }

#endif

}  // namespace pc
