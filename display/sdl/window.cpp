#include "window.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "cp437.h"
#include "pc.h"
#include "scancodes.h"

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

// The character a key's keycode stands for; keys that type none have
// keycodes made from their scancode, which are no characters.
char32_t layout_char(SDL_Keycode sym) {
  return (sym & SDLK_SCANCODE_MASK) ? 0 : static_cast<char32_t>(sym);
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The 320 x 200 frame as it came, drawn with nearest-neighbour.
  SDL_Texture* frame = nullptr;
  // The frame blown up by whole numbers in each direction, then smoothed
  // onto the letterbox: pixels keep hard, even edges at any window size.
  SDL_Texture* prescaled = nullptr;
  int prescale_x = 0;
  int prescale_y = 0;
  int largest_texture_width = 0;
  int largest_texture_height = 0;
  std::array<std::uint32_t, 256> lookup{};
  bool have_frame = false;

  ~Impl() {
    if (prescaled) SDL_DestroyTexture(prescaled);
    if (frame) SDL_DestroyTexture(frame);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  bool make_frame_texture() {
    if (frame) SDL_DestroyTexture(frame);
    frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
    if (!frame) return false;
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    have_frame = false;
    return true;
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

  // Draws the frame texture into the letterbox and shows it.
  void redraw() {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
      return;
    }
    const SDL_Rect box = letterbox(width, height);
    fit_prescaled(box);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (have_frame && prescaled && SDL_SetRenderTarget(renderer, prescaled) == 0) {
      SDL_RenderCopy(renderer, frame, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, prescaled, nullptr, &box);
    } else {
      // Without render targets, plain nearest-neighbour is still sharp.
      SDL_RenderClear(renderer);
      if (have_frame) SDL_RenderCopy(renderer, frame, nullptr, &box);
    }
    SDL_RenderPresent(renderer);
  }

  // The renderer lost its textures (a device reset): make them again; the
  // picture comes back with the next frame.
  void recover_textures() {
    if (prescaled) SDL_DestroyTexture(prescaled);
    prescaled = nullptr;
    prescale_x = prescale_y = 0;
    make_frame_texture();
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, std::string& error) {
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
  int width = 0, height = 0;
  start_size(width, height);
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, 160, 120);
  // No vsync: the machine paces the frames itself, up to 70 a second.
  impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (!impl->renderer) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(impl->renderer, &info) == 0) {
    impl->largest_texture_width = info.max_texture_width;
    impl->largest_texture_height = info.max_texture_height;
  }
  if (!impl->make_frame_texture()) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_StartTextInput();
  impl->redraw();  // black until the first frame arrives
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

void Window::show(const std::uint8_t* frame, const std::array<Rgb8, 256>& colours) {
  Impl& w = *impl_;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    w.lookup[i] = 0xFF000000u | (std::uint32_t{colours[i].r} << 16) |
                  (std::uint32_t{colours[i].g} << 8) | colours[i].b;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (!w.frame || SDL_LockTexture(w.frame, nullptr, &pixels, &pitch) != 0) return;
  auto* row = static_cast<std::uint8_t*>(pixels);
  for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    const std::uint8_t* in = frame + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) out[x] = w.lookup[in[x]];
  }
  SDL_UnlockTexture(w.frame);
  w.have_frame = true;
  w.redraw();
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
          case SDL_WINDOWEVENT_EXPOSED: needs_redraw = true; break;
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
        // A held key repeats its make code, as a typematic keyboard does.
        if (const auto code = set1_code(key.scancode)) input.scan_codes.push_back(*code);
        if (is_break_key(key.scancode, layout_char(key.sym), mods)) {
          input.interrupt = true;
        } else {
          append_keydown_console_codes(key.scancode, layout_char(key.sym), mods, input.console_codes);
        }
        break;
      }
      case SDL_KEYUP:
        if (const auto code = set1_code(event.key.keysym.scancode)) {
          input.scan_codes.push_back(static_cast<std::uint8_t>(*code | 0x80));
        }
        break;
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
