// Puts the frame into an SDL window: the 320 x 200 frame at 4:3,
// letterboxed, sharp, by the cheapest way to draw there (see
// present_path.h). Nothing is drawn while the window cannot be seen.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/core/colour_table.h"
#include "pc/core/hardware.h"
#include "pc/core/look.h"
#include "pc/core/view.h"
#include "pc/sdl/crt_scale.h"
#include "pc/sdl/present_path.h"
#include "pc/sdl/sharp_scale.h"

namespace pc {

// The letterbox (pc/core/view.h) as SDL draws it.
SDL_Rect letterbox_rect(int width, int height, Aspect aspect);
// The box a look shows the frame in, as SDL draws it.
SDL_Rect look_rect(int width, int height, Aspect aspect, Look look);

class WindowPainter {
 public:
  // Chooses the renderer and the path for `window`; on failure returns false
  // and says why in `error`. With `vsync` a renderer that waits for the
  // display is asked for. `probed` is the path a probe found SDL's own
  // choice leads to (renderer_probe.h), if it could tell.
  bool start(SDL_Window* window, bool vsync, std::optional<PresentPath> probed, std::string& error);
  explicit WindowPainter(Aspect aspect) : aspect_(aspect) {}
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // Keeps the frame to draw.
  void set_frame(const std::uint8_t* frame, const std::array<Rgb, 256>& colours);
  // Shows the latest frame; false when the window cannot be seen (minimised
  // or hidden) and nothing was drawn.
  bool paint();
  // The window was uncovered or resized: the next paint sends it all.
  void invalidate() { drawn_surface_ = nullptr; }
  // How the frame is shown from the next paint on.
  void set_look(Look look);
  // The renderer lost its textures (a device reset): make them again; the
  // picture comes back with the next paint.
  void recover_textures();
  // True when each paint waits for the display's refresh.
  bool vsync_waits() const { return vsync_waits_; }

 private:
  void destroy_textures();
  bool visible() const;
  std::array<std::uint32_t, 256> colours_as(Uint32 format) const;
  const SharpScale& scale_to(const SDL_Rect& box);
  // The look drawn on the CPU into `out`, the box's top left.
  void draw_look(const SDL_Rect& box, Uint32 format, void* out, int pitch);
  SDL_Rect box_in(int width, int height) const { return look_rect(width, height, aspect_, look_); }
  // The GPU's looks besides the sharp one.
  void paint_gpu_pixel(const SDL_Rect& box);
  void paint_gpu_crt(const SDL_Rect& box);
  bool make_scan_lines();
  bool make_frame_texture();
  void upload_frame();
  void fit_prescaled(const SDL_Rect& box);
  void draw_bars(int width, int height, const SDL_Rect& box);
  void paint_gpu(int width, int height, const SDL_Rect& box);
  void paint_cpu_texture(int width, int height, const SDL_Rect& box);
  bool paint_cpu_surface();
  // `info` is what SDL tells of `made`; null when it would not say.
  bool use_renderer(SDL_Renderer* made, const SDL_RendererInfo* info, PresentPath chosen);
  bool use_framebuffer(std::string& error);
  bool fall_back_to_renderer();

  Aspect aspect_;
  Look look_ = Look::sharp;
  SDL_Window* window_ = nullptr;
  // None on the framebuffer path.
  SDL_Renderer* renderer_ = nullptr;
  PresentPath path_ = PresentPath::gpu_prescale;
  // The frame as it came, drawn when the window can be seen.
  std::array<std::uint8_t, kFrameBytes> indices_{};
  std::array<Rgb, 256> colours_{};
  bool have_frame_ = false;
  bool frame_changed_ = false;

  // The GPU path: the 320 x 200 frame, drawn with nearest-neighbour, blown
  // up by whole numbers in each direction, then smoothed onto the letterbox.
  SDL_Texture* frame_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  int prescale_x_ = 0;
  int prescale_y_ = 0;
  int largest_texture_width_ = 0;
  int largest_texture_height_ = 0;

  // The GPU's CRT look: the beam's profile down a column of scan lines,
  // multiplied onto the sharp picture, then its glow added.
  SDL_Texture* scan_lines_ = nullptr;

  // The CPU paths: the same look, scaled once to the box's size.
  std::optional<SharpScale> scale_;
  std::optional<CrtScale> crt_;
  SDL_Texture* scaled_ = nullptr;  // cpu_texture: box-sized
  // Mesa keeps textures in RGBA byte order: in that order the upload is a
  // plain copy, in SDL's usual ARGB a conversion that costs more than the
  // scale.
  Uint32 scaled_format_ = SDL_PIXELFORMAT_ARGB8888;
  // cpu_surface: the framebuffer last drawn into; black bars are drawn
  // once per framebuffer, and only the box is sent after that.
  SDL_Surface* drawn_surface_ = nullptr;
  int drawn_width_ = 0;
  int drawn_height_ = 0;

  bool vsync_ = false;
  bool vsync_waits_ = false;
};

}  // namespace pc
