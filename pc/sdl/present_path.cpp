#include "pc/sdl/present_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace pc {

namespace {

// True for the names software OpenGL gives in GL_RENDERER (llvmpipe,
// softpipe, swrast, ...).
bool is_software_gl(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 6> kSoftware = {"llvmpipe", "softpipe", "swrast", "software",
                                                         "swr", "gdi generic"};
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace

PresentPath choose_present_path(std::string_view renderer, bool accelerated, std::string_view gl_renderer,
                                bool forced) {
  const bool no_gpu = renderer == "software" || !accelerated || is_software_gl(gl_renderer);
  if (!no_gpu) return PresentPath::gpu_prescale;
  // SDL's software renderer draws into the window's framebuffer anyway.
  if (renderer == "software" || !forced) return PresentPath::cpu_surface;
  return PresentPath::cpu_texture;
}

}  // namespace pc
