// How the window puts a frame on the screen, chosen by what draws it. With a
// GPU the blow-up and smoothing are the GPU's (a few draws of a tiny
// texture); without one the same sharp scale is done once on the CPU and
// shown with a single copy, since every pass a software rasteriser makes
// costs more than the scale itself.
#pragma once

#include <string_view>

namespace pc {

enum class PresentPath {
  gpu_prescale,  // nearest into a whole-number blow-up on the GPU, smoothed onto the box
  cpu_texture,   // the sharp scale on the CPU into a box-sized texture, one 1:1 copy
  cpu_surface,   // the sharp scale on the CPU straight into the window's framebuffer
};

// The path for the renderer SDL made: `renderer` is its name, `accelerated`
// its flag, `gl_renderer` the GL_RENDERER string (empty when not OpenGL).
// `forced` says the user named the renderer (SDL_RENDER_DRIVER), which is
// then kept; left to its own choice the window drops a renderer with no GPU
// behind it for the framebuffer.
PresentPath choose_present_path(std::string_view renderer, bool accelerated, std::string_view gl_renderer,
                                bool forced);

}  // namespace pc
