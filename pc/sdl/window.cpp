#include "pc/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/core/cp437.h"
#include "pc/core/frame_pacer.h"
#include "pc/core/key_events.h"
#include "pc/core/view.h"
#include "pc/sdl/server_window_size.h"
#include "pc/sdl/renderer_probe.h"
#include "pc/sdl/window_painter.h"

namespace pc {

namespace {

constexpr int kStartWidth = 960;

// How long a window manager is given to carry out a fullscreen request or a
// resize before the window's real size is compared with SDL's idea of it.
constexpr auto kSizeSettles = std::chrono::milliseconds(500);
// How long a window manager is given to frame a new window and say how.
constexpr auto kFrameKnown = std::chrono::seconds(2);

// Room for a window manager's title bar and frame, until the window is
// shown and its own frame can be asked for.
constexpr int kFrameAcross = 16;
constexpr int kFrameDown = 48;
// The least first size, however small the desktop.
constexpr int kLeastWidth = 320;
constexpr int kLeastHeight = 200;

// The window's first size: 960 across at the aspect (960 x 720 at 4:3,
// 960 x 600 square), or the largest of the aspect's exact shape whose
// window, frame and all, fits the desktop's usable area (the screen less
// its panels).
SDL_Point start_size(Aspect aspect, int frame_across, int frame_down) {
  int width = kStartWidth, height = kStartWidth;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    width = std::min(width, usable.w - frame_across);
    height = std::min(height, usable.h - frame_down);
  }
  const ViewBox box = exact_box(std::max(width, kLeastWidth), std::max(height, kLeastHeight), aspect);
  return {box.width, box.height};
}

// Once shown, the window's real frame is known, when the window manager
// has said it: a frame larger than the room left for it (a tall title bar)
// would put part of the window off the desktop, so the window is made
// smaller and moved into the usable area. False while the frame is unknown.
bool fit_on_desktop(SDL_Window* window, Aspect aspect) {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Rect usable;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0 ||
      SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    return false;
  }
  int width = 0, height = 0, x = 0, y = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowPosition(window, &x, &y);
  const SDL_Point fits = start_size(aspect, left + right, top + bottom);
  if (fits.x < width || fits.y < height) {
    width = std::min(width, fits.x);
    height = std::min(height, fits.y);
    SDL_SetWindowSize(window, width, height);
  }
  // The frame's top left inside the usable area, and so its bottom right
  // where it fits.
  const int fitting_x = std::max(std::min(x, usable.x + usable.w - right - width), usable.x + left);
  const int fitting_y = std::max(std::min(y, usable.y + usable.h - bottom - height), usable.y + top);
  if (fitting_x != x || fitting_y != y) SDL_SetWindowPosition(window, fitting_x, fitting_y);
  return true;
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
  std::optional<WindowPainter> painter;

  // VGA_VSYNC=1: the presents wait for the host display. Where nothing
  // waits for it (no vsync to be had, or nothing drawn while minimised) the
  // window holds to the display's rate itself.
  bool vsync = false;
  std::optional<FramePacer> display_clock;

  KeyEvents keys{true};

  // When the window's size is next to be checked, after a fullscreen
  // request or a size change.
  std::optional<std::chrono::steady_clock::time_point> size_check;

  // Until when the window waits to learn its frame and be fitted onto the
  // desktop with it; none once fitted (or in fullscreen, or given up: a bare
  // X server draws no frame).
  std::optional<std::chrono::steady_clock::time_point> fit_until;
  Aspect aspect = Aspect::screen_4_3;

  ~Impl() {
    painter.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  void keep_display_rate(bool presented) {
    if (!vsync || (presented && painter->vsync_waits())) return;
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
    check_size_soon();
  }

  bool on_event(const SDL_Event& event, Input& input);
  bool on_window_event(const SDL_WindowEvent& event, Input& input);
  void on_key_down(const SDL_KeyboardEvent& event, Input& input);
  void check_size_soon() { size_check = std::chrono::steady_clock::now() + kSizeSettles; }

  // SDL takes a fullscreen request as done and sizes its drawing to the
  // screen; where the request was refused (a bare X server has no window
  // manager to carry it out) the window kept its size, and only its
  // top-left part would show. SDL is told the truth: not fullscreen, and the
  // size the window has. True when it had to be told.
  bool settle_size() {
    size_check.reset();
    const auto real = server_window_size(window);
    WindowSize believed;
    SDL_GetWindowSize(window, &believed.width, &believed.height);
    if (!real || *real == believed) return false;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, real->width, real->height);
    painter->invalidate();
    return true;
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, bool vsync, Aspect aspect) {
  std::string why;
  if (auto window = attempt(title, vsync, aspect, why)) return window;
  throw Failure("cannot open a window (" + why + "); to run without one, set VGA_HEADLESS=1 and VGA_FRAMES=N to end after N frames");
}

std::unique_ptr<Window> Window::attempt(const std::string& title, bool vsync, Aspect aspect, std::string& error) {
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
  // SDL's own choice of renderer is tried out in a child process first.
  std::optional<DisplayKeptUp> kept_up;
  std::optional<PresentPath> probed;
  if (!is_set("SDL_RENDER_DRIVER")) {
    kept_up.emplace();
    probed = probe_present_path(vsync);
  }
  const int initialised = SDL_Init(SDL_INIT_VIDEO);
  kept_up.reset();
  if (initialised != 0) {
    error = chosen_by_user ? std::string(SDL_GetError())
                           : "no display found: cannot reach the desktop (" + std::string(SDL_GetError()) + ")";
    SDL_Quit();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();  // from here on it cleans up after itself
  impl->vsync = vsync;
  const SDL_Point start = start_size(aspect, kFrameAcross, kFrameDown);
  // Hidden until the renderer is settled: making one may swap the window
  // for another of a kind it can draw into.
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start.x, start.y,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!impl->window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, 160, 120);
  if (!impl->painter.emplace(aspect).start(impl->window, vsync, probed, error)) return nullptr;
  SDL_ShowWindow(impl->window);
  impl->aspect = aspect;
  impl->fit_until = std::chrono::steady_clock::now() + kFrameKnown;
  SDL_StartTextInput();
  impl->painter->paint();  // black until the first frame arrives
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

void Window::show(const std::uint8_t* frame, const std::array<Rgb, 256>& colours) {
  Impl& w = *impl_;
  w.painter->set_frame(frame, colours);
  w.keep_display_rate(w.painter->paint());
}

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void Window::set_look(Look look) {
  impl_->painter->set_look(look);
  impl_->painter->paint();
}

// True when the window needs painting again: the program may be sitting
// in a key wait and not presenting, so the last frame is kept on screen
// through resizes and uncovering.
bool Window::Impl::on_window_event(const SDL_WindowEvent& event, Input& input) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: input.quit = true; return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      check_size_soon();
      [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      painter->invalidate();
      return true;
    default: return false;
  }
}

void Window::Impl::on_key_down(const SDL_KeyboardEvent& event, Input& input) {
  const SDL_Keysym& key = event.keysym;
  const KeyModifiers mods{(key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0, (key.mod & KMOD_NUM) != 0,
                          (key.mod & KMOD_SHIFT) != 0};
  const KeyPress press = keys.press(key.scancode, event.repeat != 0, layout_char(key.sym), mods, input);
  if (press.pc_key == PcKey::fullscreen) toggle_fullscreen();
}

// True when the window needs painting again.
bool Window::Impl::on_event(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_QUIT: input.quit = true; return false;
    case SDL_WINDOWEVENT: return on_window_event(event.window, input);
    case SDL_RENDER_DEVICE_RESET: painter->recover_textures(); return true;
    case SDL_RENDER_TARGETS_RESET: return true;
    case SDL_KEYDOWN: on_key_down(event.key, input); return false;
    case SDL_KEYUP: keys.release(event.key.keysym.scancode, input); return false;
    case SDL_DROPFILE:
      input.dropped_files.emplace_back(event.drop.file);
      SDL_free(event.drop.file);
      return false;
    case SDL_TEXTINPUT:
      // The text follows the keyboard layout; SDL sends no control
      // characters here, which is why those come from the key presses.
      for (const char32_t c : decode_utf8(event.text.text)) KeyEvents::type(c, input);
      return false;
    default: return false;
  }
}

void Window::poll(Input& input) {
  Impl& w = *impl_;
  bool needs_redraw = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) needs_redraw = w.on_event(event, input) || needs_redraw;
  const auto now = std::chrono::steady_clock::now();
  if (w.fit_until && (now >= *w.fit_until || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) ||
                      fit_on_desktop(w.window, w.aspect))) {
    w.fit_until.reset();
  }
  if (w.size_check && now >= *w.size_check && w.settle_size()) needs_redraw = true;
  if (needs_redraw) w.painter->paint();
}

}  // namespace pc
