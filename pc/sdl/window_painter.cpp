#include "pc/sdl/window_painter.h"

#include "pc/sdl/renderer_probe.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace pc {

namespace {

// Beyond this the integer pre-scale gains nothing visible and only costs.
constexpr int kLargestPrescale = 16;

}  // namespace

SDL_Rect letterbox_rect(int width, int height, Aspect aspect) {
  const ViewBox box = letterbox(width, height, aspect);
  return SDL_Rect{box.x, box.y, box.width, box.height};
}

SDL_Rect look_rect(int width, int height, Aspect aspect, Look look) {
  const ViewBox box = look_box(width, height, aspect, look);
  return SDL_Rect{box.x, box.y, box.width, box.height};
}

void WindowPainter::set_look(Look look) {
  if (look == look_) return;
  look_ = look;
  // The box may move: the bars are drawn again.
  invalidate();
}

bool WindowPainter::start(SDL_Window* window, bool vsync, std::optional<PresentPath> probed, std::string& error) {
  window_ = window;
  vsync_ = vsync;
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool forced = named && *named;
  // SDL's software renderer would only draw into the framebuffer: the
  // painter draws there itself. Without this hint SDL would push the
  // framebuffer through OpenGL, which on a software rasteriser costs many
  // times the drawing.
  if (forced && SDL_strcasecmp(named, "software") == 0) return use_framebuffer(error);
  // A probe that found the framebuffer's path spares this process the
  // driver it would only load to drop.
  if (!forced && probed == PresentPath::cpu_surface) return use_framebuffer(error);
  // No vsync unless asked for: the machine paces the frames itself.
  SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
    error = SDL_GetError();
    if (renderer) SDL_DestroyRenderer(renderer);
    return false;
  }
  const PresentPath path = path_for(info, forced);
  if (path == PresentPath::cpu_surface) {
    SDL_DestroyRenderer(renderer);
    return use_framebuffer(error);
  }
  if (use_renderer(renderer, &info, path)) return true;
  error = SDL_GetError();
  return false;
}

bool WindowPainter::use_framebuffer(std::string& error) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  path_ = PresentPath::cpu_surface;
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface && surface->format->BytesPerPixel == 4) return true;
  if (fall_back_to_renderer()) return true;
  error = SDL_GetError();
  return false;
}

// A desktop whose windows have no framebuffer of their own (or an odd one):
// a renderer draws after all, the CPU still doing the scale. SDL passes over
// a software renderer that cannot draw there to the next that can.
bool WindowPainter::fall_back_to_renderer() {
  SDL_Renderer* made = SDL_CreateRenderer(window_, -1, vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_RendererInfo info;
  const bool known = made && SDL_GetRendererInfo(made, &info) == 0;
  return use_renderer(made, known ? &info : nullptr, PresentPath::cpu_texture);
}

WindowPainter::~WindowPainter() {
  destroy_textures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

void WindowPainter::set_frame(const std::uint8_t* frame, const std::array<Rgb, 256>& colours) {
  std::memcpy(indices_.data(), frame, kFrameBytes);
  colours_ = colours;
  have_frame_ = true;
  frame_changed_ = true;
}

void WindowPainter::destroy_textures() {
  for (SDL_Texture** t : {&prescaled_, &frame_, &scaled_, &scan_lines_}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  prescale_x_ = prescale_y_ = 0;
}

bool WindowPainter::visible() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

// The colour table as pixels of `format` (black before the first frame).
std::array<std::uint32_t, 256> WindowPainter::colours_as(Uint32 format) const {
  std::array<std::uint32_t, 256> out{};
  SDL_PixelFormat* f = SDL_AllocFormat(format);
  if (!f) return out;
  for (std::size_t i = 0; i < colours_.size() && have_frame_; ++i) {
    out[i] = SDL_MapRGBA(f, colours_[i].r, colours_[i].g, colours_[i].b, 255);
  }
  SDL_FreeFormat(f);
  return out;
}

const SharpScale& WindowPainter::scale_to(const SDL_Rect& box) {
  if (!scale_ || scale_->width() != box.w || scale_->height() != box.h) scale_.emplace(box.w, box.h);
  return *scale_;
}

void WindowPainter::draw_look(const SDL_Rect& box, Uint32 format, void* out, int pitch) {
  if (look_ == Look::crt) {
    if (!crt_ || crt_->width() != box.w || crt_->height() != box.h) crt_.emplace(box.w, box.h);
    crt_->draw(indices_.data(), colours_as(format), out, pitch);
  } else {
    // The pixel look's box is a whole-number blow-up, which the sharp scale
    // draws with no mixed edge at all.
    scale_to(box).draw(indices_.data(), colours_as(format), out, pitch);
  }
}

bool WindowPainter::make_frame_texture() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                             kScreenHeight);
  if (!frame_) return false;
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  frame_changed_ = true;
  return true;
}

void WindowPainter::upload_frame() {
  void* pixels = nullptr;
  int pitch = 0;
  if (!frame_ || SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return;
  const auto lookup = colours_as(SDL_PIXELFORMAT_ARGB8888);
  auto* row = static_cast<std::uint8_t*>(pixels);
  for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    const std::uint8_t* in = indices_.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) out[x] = lookup[in[x]];
  }
  SDL_UnlockTexture(frame_);
}

// Keeps the pre-scaled texture just larger than the letterbox, so the
// smoothing only ever shrinks it by less than half and blurs at most one
// output pixel along each edge between two frame pixels.
void WindowPainter::fit_prescaled(const SDL_Rect& box) {
  if (!SDL_RenderTargetSupported(renderer_)) return;
  int kx = std::min(prescale(box.w, kScreenWidth), kLargestPrescale);
  int ky = std::min(prescale(box.h, kScreenHeight), kLargestPrescale);
  if (largest_texture_width_ > 0) kx = std::max(1, std::min(kx, largest_texture_width_ / kScreenWidth));
  if (largest_texture_height_ > 0) {
    ky = std::max(1, std::min(ky, largest_texture_height_ / kScreenHeight));
  }
  if (prescaled_ && kx == prescale_x_ && ky == prescale_y_) return;
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth * kx,
                                 kScreenHeight * ky);
  prescale_x_ = kx;
  prescale_y_ = ky;
  if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
}

// Black where the box leaves the output uncovered: nothing to clear when
// it fills the output, which it does in a 4:3 window.
void WindowPainter::draw_bars(int width, int height, const SDL_Rect& box) {
  SDL_Rect bars[2];
  int count = 0;
  if (box.x > 0) {
    bars[count++] = {0, 0, box.x, height};
    bars[count++] = {box.x + box.w, 0, width - box.x - box.w, height};
  } else if (box.y > 0) {
    bars[count++] = {0, 0, width, box.y};
    bars[count++] = {0, box.y + box.h, width, height - box.y - box.h};
  }
  if (count == 0) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_, bars, count);
}

void WindowPainter::paint_gpu(int width, int height, const SDL_Rect& box) {
  if (frame_changed_) upload_frame();
  if (look_ == Look::pixel && have_frame_) {
    // A whole-number blow-up: nearest is exact.
    draw_bars(width, height, box);
    paint_gpu_pixel(box);
    SDL_RenderPresent(renderer_);
    return;
  }
  fit_prescaled(box);
  if (have_frame_ && prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    draw_bars(width, height, box);
    SDL_RenderCopy(renderer_, prescaled_, nullptr, &box);
    if (look_ == Look::crt) paint_gpu_crt(box);
  } else {
    // Without render targets, plain nearest-neighbour is still sharp.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (have_frame_) SDL_RenderCopy(renderer_, frame_, nullptr, &box);
  }
  SDL_RenderPresent(renderer_);
}

void WindowPainter::paint_gpu_pixel(const SDL_Rect& box) { SDL_RenderCopy(renderer_, frame_, nullptr, &box); }

// The scan lines' profile, some texels a line so that the GPU's smoothing
// draws the beam's shape at any size.
bool WindowPainter::make_scan_lines() {
  constexpr int kTexelsALine = 8;
  int height = 2 * kScreenHeight * kTexelsALine;
  if (largest_texture_height_ > 0) height = std::min(height, largest_texture_height_);
  scan_lines_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, height);
  if (!scan_lines_) return false;
  // One column of a CRT scale as tall as the texture: its rows' weights are
  // the light each texel gets.
  const CrtScale column(1, height);
  std::vector<Uint32> texels(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const CrtScale::Row& r = column.rows()[static_cast<std::size_t>(y)];
    // Of 256: the beam's brightening is the glow's to give, added after.
    const int light = std::min(255, (r.first_weight + r.second_weight) * 255 / 186);
    const auto v = static_cast<Uint32>(light);
    texels[static_cast<std::size_t>(y)] = 0xFF000000u | v << 16 | v << 8 | v;
  }
  SDL_UpdateTexture(scan_lines_, nullptr, texels.data(), 4);
  SDL_SetTextureScaleMode(scan_lines_, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(scan_lines_, SDL_BLENDMODE_MOD);
  return true;
}

// Over the sharp picture: the scan lines multiplied in, then the frame
// added again, smoothed and faint, as the beam's glow that also brings the
// picture back to its brightness.
void WindowPainter::paint_gpu_crt(const SDL_Rect& box) {
  if (!scan_lines_ && !make_scan_lines()) return;
  SDL_RenderCopy(renderer_, scan_lines_, nullptr, &box);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_ADD);
  SDL_SetTextureAlphaMod(frame_, 96);
  SDL_RenderCopy(renderer_, frame_, nullptr, &box);
  SDL_SetTextureAlphaMod(frame_, 255);
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
}

void WindowPainter::paint_cpu_texture(int width, int height, const SDL_Rect& box) {
  int w = 0, h = 0;
  if (scaled_ && (SDL_QueryTexture(scaled_, nullptr, nullptr, &w, &h) != 0 || w != box.w || h != box.h)) {
    SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
  }
  if (!scaled_) {
    scaled_ = SDL_CreateTexture(renderer_, scaled_format_, SDL_TEXTUREACCESS_STREAMING, box.w, box.h);
    if (!scaled_) return;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(scaled_, nullptr, &pixels, &pitch) != 0) return;
  draw_look(box, scaled_format_, pixels, pitch);
  SDL_UnlockTexture(scaled_);
  draw_bars(width, height, box);
  SDL_RenderCopy(renderer_, scaled_, nullptr, &box);
  SDL_RenderPresent(renderer_);
}

// False when the framebuffer cannot be drawn into as 32-bit pixels.
bool WindowPainter::paint_cpu_surface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  const SDL_Rect box = box_in(surface->w, surface->h);
  const bool whole = surface != drawn_surface_ || surface->w != drawn_width_ || surface->h != drawn_height_;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  auto* at = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(box.y) * surface->pitch +
             static_cast<std::ptrdiff_t>(box.x) * 4;
  draw_look(box, surface->format->format, at, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &box, 1);
  }
  drawn_surface_ = surface;
  drawn_width_ = surface->w;
  drawn_height_ = surface->h;
  return true;
}

bool WindowPainter::paint() {
  if (!visible()) return false;
  if (path_ == PresentPath::cpu_surface) {
    if (paint_cpu_surface() || !fall_back_to_renderer()) return true;
  }
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return true;
  const SDL_Rect box = box_in(width, height);
  if (path_ == PresentPath::gpu_prescale) {
    paint_gpu(width, height, box);
  } else {
    paint_cpu_texture(width, height, box);
  }
  frame_changed_ = false;
  return true;
}

bool WindowPainter::use_renderer(SDL_Renderer* made, const SDL_RendererInfo* info, PresentPath chosen) {
  if (!made) return false;
  renderer_ = made;
  path_ = chosen;
  if (info) {
    if (std::string_view(info->name).rfind("opengl", 0) == 0) scaled_format_ = SDL_PIXELFORMAT_ABGR8888;
    largest_texture_width_ = info->max_texture_width;
    largest_texture_height_ = info->max_texture_height;
    vsync_waits_ = vsync_ && (info->flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  return path_ != PresentPath::gpu_prescale || make_frame_texture();
}

void WindowPainter::recover_textures() {
  if (!renderer_) return;
  destroy_textures();
  if (path_ == PresentPath::gpu_prescale) make_frame_texture();
}

}  // namespace pc
