#include "window.h"

#include <SDL.h>

#include <SDL_opengl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "cp437.h"
#include "frame_pacer.h"
#include "pc.h"
#include "pc_keys.h"
#include "present_path.h"
#include "scancodes.h"
#include "sharp_scale.h"

namespace pc {

namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;
// Beyond this the integer pre-scale gains nothing visible and only costs.
constexpr int kLargestPrescale = 16;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// The largest 4:3 rectangle centred in the output; the rest stays black.
SDL_Rect letterbox(int width, int height) {
  SDL_Rect r;
  if (width * 3 >= height * 4) {
    r.h = height;
    r.w = (height * 4 + 1) / 3;
  } else {
    r.w = width;
    r.h = (width * 3 + 2) / 4;
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

// The window's first size: 960 x 720, or the largest 4:3 size that fits a
// smaller desktop with room left for the window's frame.
void start_size(int& width, int& height) {
  width = kStartWidth;
  height = kStartHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  if (usable.w >= width && usable.h >= height) return;
  const SDL_Rect fit = letterbox(usable.w * 9 / 10, usable.h * 9 / 10);
  width = std::max(fit.w, 320);
  height = std::max(fit.h, 240);
}

bool is_set(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value && *value;
}

// The video drivers worth trying: those the desktop's variables point at, in
// SDL's own order of preference. Left to itself SDL would try every driver
// it has, each failed probe having a system library print complaints of its
// own, and settle on one that draws into memory and shows nothing.
std::string desktop_video_drivers() {
  std::string drivers;
  if (is_set("DISPLAY")) drivers = "x11";
  if (is_set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// What draws for the current OpenGL context, as the driver names it; empty
// when no OpenGL context is current.
std::string gl_renderer_name() {
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  if (!SDL_GL_GetCurrentContext()) return {};
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get ? get(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The character a key's keycode stands for; keys that type none have
// keycodes made from their scancode, which are no characters.
char32_t layout_char(SDL_Keycode sym) {
  return (sym & SDLK_SCANCODE_MASK) ? 0 : static_cast<char32_t>(sym);
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  // None on the framebuffer path.
  SDL_Renderer* renderer = nullptr;
  PresentPath path = PresentPath::gpu_prescale;
  // The frame as it came, drawn when the window can be seen.
  std::array<std::uint8_t, kFrameBytes> indices{};
  std::array<Rgb8, 256> colours{};
  bool have_frame = false;
  bool frame_changed = false;

  // The GPU path: the 320 x 200 frame, drawn with nearest-neighbour, blown
  // up by whole numbers in each direction, then smoothed onto the letterbox.
  SDL_Texture* frame = nullptr;
  SDL_Texture* prescaled = nullptr;
  int prescale_x = 0;
  int prescale_y = 0;
  int largest_texture_width = 0;
  int largest_texture_height = 0;

  // The CPU paths: the same look, scaled once to the letterbox's size.
  std::optional<SharpScale> scale;
  SDL_Texture* scaled = nullptr;  // cpu_texture: box-sized
  // Mesa keeps textures in RGBA byte order: in that order the upload is a
  // plain copy, in SDL's usual ARGB a conversion that costs more than the
  // scale.
  Uint32 scaled_format = SDL_PIXELFORMAT_ARGB8888;
  // cpu_surface: the framebuffer last drawn into; black bars are drawn
  // once per framebuffer, and only the box is sent after that.
  SDL_Surface* drawn_surface = nullptr;
  int drawn_width = 0;
  int drawn_height = 0;

  // VGA_VSYNC=1: the presents wait for the host display. Where nothing
  // waits for it (no vsync to be had, or nothing drawn while minimised) the
  // window holds to the display's rate itself.
  bool vsync = false;
  bool vsync_waits = false;
  std::optional<FramePacer> display_clock;

  // Keys the PC took: their releases are not delivered either.
  std::vector<int> taken_keys;

  ~Impl() {
    destroy_textures();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  void destroy_textures() {
    for (SDL_Texture** t : {&prescaled, &frame, &scaled}) {
      if (*t) SDL_DestroyTexture(*t);
      *t = nullptr;
    }
    prescale_x = prescale_y = 0;
  }

  bool visible() const {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
  }

  // The colour table as pixels of `format` (black before the first frame).
  std::array<std::uint32_t, 256> colours_as(Uint32 format) const {
    std::array<std::uint32_t, 256> out{};
    SDL_PixelFormat* f = SDL_AllocFormat(format);
    if (!f) return out;
    for (std::size_t i = 0; i < colours.size() && have_frame; ++i) {
      out[i] = SDL_MapRGBA(f, colours[i].r, colours[i].g, colours[i].b, 255);
    }
    SDL_FreeFormat(f);
    return out;
  }

  const SharpScale& scale_to(const SDL_Rect& box) {
    if (!scale || scale->width() != box.w || scale->height() != box.h) scale.emplace(box.w, box.h);
    return *scale;
  }

  bool make_frame_texture() {
    if (frame) SDL_DestroyTexture(frame);
    frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
    if (!frame) return false;
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    frame_changed = true;
    return true;
  }

  void upload_frame() {
    void* pixels = nullptr;
    int pitch = 0;
    if (!frame || SDL_LockTexture(frame, nullptr, &pixels, &pitch) != 0) return;
    const auto lookup = colours_as(SDL_PIXELFORMAT_ARGB8888);
    auto* row = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
      auto* out = reinterpret_cast<std::uint32_t*>(row);
      const std::uint8_t* in = indices.data() + static_cast<std::size_t>(y) * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) out[x] = lookup[in[x]];
    }
    SDL_UnlockTexture(frame);
  }

  // Keeps the pre-scaled texture just larger than the letterbox, so the
  // smoothing only ever shrinks it by less than half and blurs at most one
  // output pixel along each edge between two frame pixels.
  void fit_prescaled(const SDL_Rect& box) {
    if (!SDL_RenderTargetSupported(renderer)) return;
    int kx = std::clamp(ceil_div(box.w, kScreenWidth), 1, kLargestPrescale);
    int ky = std::clamp(ceil_div(box.h, kScreenHeight), 1, kLargestPrescale);
    if (largest_texture_width > 0) kx = std::max(1, std::min(kx, largest_texture_width / kScreenWidth));
    if (largest_texture_height > 0) {
      ky = std::max(1, std::min(ky, largest_texture_height / kScreenHeight));
    }
    if (prescaled && kx == prescale_x && ky == prescale_y) return;
    if (prescaled) SDL_DestroyTexture(prescaled);
    prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  kScreenWidth * kx, kScreenHeight * ky);
    prescale_x = kx;
    prescale_y = ky;
    if (prescaled) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
  }

  // Black where the box leaves the output uncovered: nothing to clear when
  // it fills the output, which it does in a 4:3 window.
  void draw_bars(int width, int height, const SDL_Rect& box) {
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
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRects(renderer, bars, count);
  }

  void redraw_gpu(int width, int height, const SDL_Rect& box) {
    if (frame_changed) upload_frame();
    fit_prescaled(box);
    if (have_frame && prescaled && SDL_SetRenderTarget(renderer, prescaled) == 0) {
      SDL_RenderCopy(renderer, frame, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      draw_bars(width, height, box);
      SDL_RenderCopy(renderer, prescaled, nullptr, &box);
    } else {
      // Without render targets, plain nearest-neighbour is still sharp.
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      if (have_frame) SDL_RenderCopy(renderer, frame, nullptr, &box);
    }
    SDL_RenderPresent(renderer);
  }

  void redraw_cpu_texture(int width, int height, const SDL_Rect& box) {
    int w = 0, h = 0;
    if (scaled && (SDL_QueryTexture(scaled, nullptr, nullptr, &w, &h) != 0 || w != box.w || h != box.h)) {
      SDL_DestroyTexture(scaled);
      scaled = nullptr;
    }
    if (!scaled) {
      scaled = SDL_CreateTexture(renderer, scaled_format, SDL_TEXTUREACCESS_STREAMING, box.w, box.h);
      if (!scaled) return;
      SDL_SetTextureScaleMode(scaled, SDL_ScaleModeNearest);
      SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_NONE);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(scaled, nullptr, &pixels, &pitch) != 0) return;
    scale_to(box).draw(indices.data(), colours_as(scaled_format), pixels, pitch);
    SDL_UnlockTexture(scaled);
    draw_bars(width, height, box);
    SDL_RenderCopy(renderer, scaled, nullptr, &box);
    SDL_RenderPresent(renderer);
  }

  // False when the framebuffer cannot be drawn into as 32-bit pixels.
  bool redraw_cpu_surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) return false;
    const SDL_Rect box = letterbox(surface->w, surface->h);
    const bool whole = surface != drawn_surface || surface->w != drawn_width || surface->h != drawn_height;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto* at = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(box.y) * surface->pitch +
               static_cast<std::ptrdiff_t>(box.x) * 4;
    scale_to(box).draw(indices.data(), colours_as(surface->format->format), at, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      SDL_UpdateWindowSurface(window);
    } else {
      SDL_UpdateWindowSurfaceRects(window, &box, 1);
    }
    drawn_surface = surface;
    drawn_width = surface->w;
    drawn_height = surface->h;
    return true;
  }

  // Shows the latest frame in the letterbox, unless nothing can be seen.
  void redraw() {
    if (!visible()) return;
    if (path == PresentPath::cpu_surface) {
      if (redraw_cpu_surface()) return;
      // An odd framebuffer: fall back to SDL's software renderer.
      if (!use_renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), PresentPath::cpu_texture)) return;
    }
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) return;
    const SDL_Rect box = letterbox(width, height);
    if (path == PresentPath::gpu_prescale) {
      redraw_gpu(width, height, box);
    } else {
      redraw_cpu_texture(width, height, box);
    }
    frame_changed = false;
  }

  bool use_renderer(SDL_Renderer* made, PresentPath chosen) {
    if (!made) return false;
    renderer = made;
    path = chosen;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      if (std::string_view(info.name).rfind("opengl", 0) == 0) scaled_format = SDL_PIXELFORMAT_ABGR8888;
      largest_texture_width = info.max_texture_width;
      largest_texture_height = info.max_texture_height;
      vsync_waits = vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    return path != PresentPath::gpu_prescale || make_frame_texture();
  }

  // The renderer lost its textures (a device reset): make them again; the
  // picture comes back with the next frame.
  void recover_textures() {
    if (!renderer) return;
    destroy_textures();
    if (path == PresentPath::gpu_prescale) make_frame_texture();
  }

  // With VGA_VSYNC=1, waits out the display's refresh where no present did.
  void keep_display_rate(bool presented) {
    if (!vsync || (presented && vsync_waits)) return;
    if (!display_clock) {
      SDL_DisplayMode mode;
      const int index = SDL_GetWindowDisplayIndex(window);
      const bool known = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0;
      display_clock.emplace(known ? mode.refresh_rate : 60);
    }
    if (const auto due = display_clock->hold_until(FramePacer::Clock::now())) std::this_thread::sleep_until(*due);
  }

  void toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, bool vsync, std::string& error) {
  // The machine handles Ctrl-C itself; SDL must not take the signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A driver named in SDL_VIDEODRIVER is the user's choice; otherwise only
  // the desktop's own are tried.
  const bool chosen_by_user = is_set("SDL_VIDEODRIVER");
  if (!chosen_by_user) {
    const std::string drivers = desktop_video_drivers();
    if (drivers.empty()) {
      error = "no display found: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return nullptr;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = chosen_by_user ? std::string(SDL_GetError())
                           : "no display found: cannot reach the desktop (" + std::string(SDL_GetError()) + ")";
    SDL_Quit();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();  // from here on it cleans up after itself
  impl->vsync = vsync;
  int width = 0, height = 0;
  start_size(width, height);
  // Hidden until the renderer is settled: making one may swap the window
  // for another of a kind it can draw into.
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!impl->window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, 160, 120);
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool forced = named && *named;
  // SDL's software renderer would only draw into the framebuffer: the
  // window draws there itself. Without this hint SDL would push the
  // framebuffer through OpenGL, which on a software rasteriser costs many
  // times the drawing.
  if (forced && SDL_strcasecmp(named, "software") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl->path = PresentPath::cpu_surface;
  } else {
    // No vsync unless asked for: the machine paces the frames itself.
    SDL_Renderer* renderer = SDL_CreateRenderer(impl->window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
      error = SDL_GetError();
      if (renderer) SDL_DestroyRenderer(renderer);
      return nullptr;
    }
    const std::string name = info.name;
    const std::string gl = name.rfind("opengl", 0) == 0 ? gl_renderer_name() : "";
    const PresentPath path =
        choose_present_path(name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl, forced);
    if (path == PresentPath::cpu_surface) {
      SDL_DestroyRenderer(renderer);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      impl->path = path;
    } else if (!impl->use_renderer(renderer, path)) {
      error = SDL_GetError();
      return nullptr;
    }
  }
  SDL_ShowWindow(impl->window);
  SDL_StartTextInput();
  impl->redraw();  // black until the first frame arrives
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

void Window::show(const std::uint8_t* frame, const std::array<Rgb8, 256>& colours) {
  Impl& w = *impl_;
  std::memcpy(w.indices.data(), frame, kFrameBytes);
  w.colours = colours;
  w.have_frame = true;
  w.frame_changed = true;
  const bool drawn = w.visible();
  w.redraw();
  w.keep_display_rate(drawn);
}

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void Window::poll(Input& input) {
  Impl& w = *impl_;
  bool needs_redraw = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        input.quit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: input.quit = true; break;
          // The program may be sitting in a key wait and not presenting:
          // keep the last frame on screen through resizes and uncovering.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            w.drawn_surface = nullptr;  // the framebuffer is all sent again
            needs_redraw = true;
            break;
          default: break;
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        w.recover_textures();
        needs_redraw = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
        needs_redraw = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        const KeyModifiers mods{(key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0,
                                (key.mod & KMOD_NUM) != 0};
        if (const auto own = pc_key(key.scancode, mods)) {
          if (std::find(w.taken_keys.begin(), w.taken_keys.end(), key.scancode) == w.taken_keys.end()) {
            w.taken_keys.push_back(key.scancode);
          }
          if (event.key.repeat) break;  // a held key works once
          switch (*own) {
            case PcKey::fullscreen: w.toggle_fullscreen(); break;
            case PcKey::pause: input.commands.push_back(Command::toggle_pause); break;
            case PcKey::screenshot: input.commands.push_back(Command::screenshot); break;
            case PcKey::capture: input.commands.push_back(Command::toggle_capture); break;
          }
          break;
        }
        // A held key repeats its make code, as a typematic keyboard does.
        if (const auto code = set1_code(key.scancode)) input.scan_codes.push_back(*code);
        if (is_break_key(key.scancode, layout_char(key.sym), mods)) {
          input.interrupt = true;
        } else {
          append_keydown_console_codes(key.scancode, layout_char(key.sym), mods, input.console_codes);
        }
        break;
      }
      case SDL_KEYUP: {
        const auto taken = std::find(w.taken_keys.begin(), w.taken_keys.end(), event.key.keysym.scancode);
        if (taken != w.taken_keys.end()) {
          w.taken_keys.erase(taken);
          break;
        }
        if (const auto code = set1_code(event.key.keysym.scancode)) {
          input.scan_codes.push_back(static_cast<std::uint8_t>(*code | 0x80));
        }
        break;
      }
      case SDL_TEXTINPUT:
        // The text follows the keyboard layout; SDL sends no control
        // characters here, which is why those come from the key presses.
        for (const char32_t c : decode_utf8(event.text.text)) {
          if (const auto code = cp437_from_unicode(c)) input.console_codes.push_back(*code);
        }
        break;
      default:
        break;
    }
  }
  if (needs_redraw) w.redraw();
}

}  // namespace pc
