// What a present costs on this machine's display: the emulated PC's window
// against the least an SDL2 program can do (one streaming texture, one
// RenderCopy), both in this run, on the renderer SDL_RENDER_DRIVER names (or
// SDL's own choice). Reports process CPU time per presented frame in a
// 960 x 720 window and at desktop fullscreen, the frame rate held at the
// PC's 70.086 Hz in fullscreen, and the CPU a minimised window takes; and
// for the PC's window each look in the 960 x 720 window beside the sharp
// look in a window of twice that area, which no look may cost more than.
// Needs a display with a window manager; bench/present.sh provides one.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pc/core/frame_pacer.h"
#include "pc/pc.h"
#include "pc/core/look.h"
#include "pc/sdl/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A frame that changes everywhere from one present to the next, as the
// demos' do.
void fill_frame(std::vector<std::uint8_t>& frame, int n) {
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      frame[static_cast<std::size_t>(y * pc::kScreenWidth + x)] = static_cast<std::uint8_t>((x + n) ^ (y - n));
    }
  }
}

std::array<pc::Rgb, 256> grey_ramp() {
  std::array<pc::Rgb, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    colours[static_cast<std::size_t>(i)] = {v, static_cast<std::uint8_t>(255 - v), v};
  }
  return colours;
}

// One way of putting frames on the screen, as the bench drives it.
struct Presenter {
  virtual ~Presenter() = default;
  virtual SDL_Window* window() = 0;
  virtual void present(const std::vector<std::uint8_t>& frame, const std::array<pc::Rgb, 256>& colours) = 0;
  virtual void pump() = 0;
  virtual void set_look(pc::Look) {}
  virtual std::string renderer_name() {
    SDL_Renderer* r = SDL_GetRenderer(window());
    SDL_RendererInfo info;
    if (!r) return "window surface";
    if (SDL_GetRendererInfo(r, &info) != 0) return "?";
    return info.name;
  }
};

// The emulated PC's window, through its own interface.
struct PcWindow final : Presenter {
  std::unique_ptr<pc::Window> w;
  explicit PcWindow(std::unique_ptr<pc::Window> opened) : w(std::move(opened)) {}
  SDL_Window* window() override {
    // The window interface hides SDL; the bench finds the one window open.
    for (Uint32 id = 1; id < 64; ++id) {
      if (SDL_Window* found = SDL_GetWindowFromID(id)) return found;
    }
    return nullptr;
  }
  void present(const std::vector<std::uint8_t>& frame, const std::array<pc::Rgb, 256>& colours) override {
    w->show(frame.data(), colours);
    pump();
  }
  void pump() override {
    pc::Input input;
    w->poll(input);
  }
  void set_look(pc::Look look) override { w->set_look(look); }
};

// The least an SDL2 program does to show an indexed frame.
struct MinimalPresent final : Presenter {
  SDL_Window* win = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool ok = false;
  MinimalPresent() {
    win = SDL_CreateWindow("minimal present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                           SDL_WINDOW_RESIZABLE);
    if (win) renderer = SDL_CreateRenderer(win, -1, 0);
    if (renderer) {
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  pc::kScreenWidth, pc::kScreenHeight);
    }
    ok = texture != nullptr;
  }
  ~MinimalPresent() override {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (win) SDL_DestroyWindow(win);
  }
  SDL_Window* window() override { return win; }
  void present(const std::vector<std::uint8_t>& frame, const std::array<pc::Rgb, 256>& colours) override {
    std::array<Uint32, 256> lookup{};
    for (std::size_t i = 0; i < 256; ++i) {
      lookup[i] = 0xFF000000u | (Uint32{colours[i].r} << 16) | (Uint32{colours[i].g} << 8) | colours[i].b;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < pc::kScreenHeight; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        const std::uint8_t* in = frame.data() + y * pc::kScreenWidth;
        for (int x = 0; x < pc::kScreenWidth; ++x) out[x] = lookup[in[x]];
      }
      SDL_UnlockTexture(texture);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    pump();
  }
  void pump() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
};

// Lets the window manager and the window catch up with a change of size or
// state, events pumped all along.
void settle(Presenter& p, double seconds) {
  const auto start = Clock::now();
  while (seconds_since(start) < seconds) {
    p.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct Costs {
  double cpu_us_per_frame = 0;
  double frames_per_second = 0;
};

// Presents as fast as the path allows.
Costs unpaced(Presenter& p, int frames) {
  std::vector<std::uint8_t> frame(pc::kFrameBytes);
  const auto colours = grey_ramp();
  for (int n = 0; n < 10; ++n) {  // first textures and buffers made outside the count
    fill_frame(frame, n);
    p.present(frame, colours);
  }
  const double cpu0 = cpu_seconds();
  const auto start = Clock::now();
  double filling = 0;
  for (int n = 0; n < frames; ++n) {
    const double f0 = cpu_seconds();
    fill_frame(frame, n);
    filling += cpu_seconds() - f0;
    p.present(frame, colours);
  }
  const double wall = seconds_since(start);
  return {(cpu_seconds() - cpu0 - filling) * 1e6 / frames, frames / wall};
}

// Presents held to the PC's clock, as the machine does: how many a second
// are shown, and the CPU share taken.
Costs paced(Presenter& p, double seconds) {
  std::vector<std::uint8_t> frame(pc::kFrameBytes);
  const auto colours = grey_ramp();
  pc::FramePacer pacer(70.086);
  const double cpu0 = cpu_seconds();
  const auto start = Clock::now();
  int frames = 0;
  while (seconds_since(start) < seconds) {
    fill_frame(frame, frames);
    p.present(frame, colours);
    ++frames;
    if (const auto due = pacer.hold_until(pc::FramePacer::Clock::now())) std::this_thread::sleep_until(*due);
  }
  const double wall = seconds_since(start);
  return {(cpu_seconds() - cpu0) / wall * 100.0, frames / wall};
}

bool go_fullscreen(Presenter& p, int& width, int& height) {
  SDL_Window* w = p.window();
  if (!w || SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  settle(p, 0.7);
  SDL_GetWindowSize(w, &width, &height);
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// CPU per frame in the 960 x 720 window and at fullscreen, one round.
struct Round {
  std::string renderer;
  std::string fullscreen_size;
  Costs window, fullscreen;
  // The PC's window only: each look at 960 x 720 (sharp's is `window`),
  // and the sharp look at twice the area.
  Costs pixel, crt, sharp_twice;
};

// A window of twice 960 x 720's area, the same shape.
constexpr int kTwiceWidth = 1358, kTwiceHeight = 1018;

void looks_round(Presenter& p, int frames, Round& r) {
  p.set_look(pc::Look::pixel);
  r.pixel = unpaced(p, frames);
  p.set_look(pc::Look::crt);
  r.crt = unpaced(p, frames);
  p.set_look(pc::Look::sharp);
  SDL_SetWindowSize(p.window(), kTwiceWidth, kTwiceHeight);
  settle(p, 0.5);
  r.sharp_twice = unpaced(p, frames);
  SDL_SetWindowSize(p.window(), 960, 720);
  settle(p, 0.5);
}

Round one_round(Presenter& p, int frames, bool looks) {
  Round r;
  settle(p, 0.3);
  r.renderer = p.renderer_name();
  r.window = unpaced(p, frames);
  if (looks) looks_round(p, frames, r);
  int width = 0, height = 0;
  if (!go_fullscreen(p, width, height)) return r;
  r.fullscreen_size = std::to_string(width) + "x" + std::to_string(height);
  r.fullscreen = unpaced(p, frames);
  return r;
}

// The PC's window held to its clock at fullscreen, then minimised.
void paced_and_minimised(Presenter& p) {
  int width = 0, height = 0;
  go_fullscreen(p, width, height);
  const Costs held = paced(p, 3.0);
  std::printf("  fullscreen %dx%d held at 70.086: %.1f fps, %.0f %% of a core\n", width, height,
              held.frames_per_second, held.cpu_us_per_frame);
  SDL_SetWindowFullscreen(p.window(), 0);
  settle(p, 0.5);
  SDL_MinimizeWindow(p.window());
  settle(p, 0.7);
  const bool minimised = (SDL_GetWindowFlags(p.window()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
  const Costs idle = paced(p, 3.0);
  std::printf("  minimised, paced: %.1f %% of a core at %.1f fps%s\n", idle.cpu_us_per_frame,
              idle.frames_per_second, minimised ? "" : " (the window manager did not minimise it)");
}

std::unique_ptr<Presenter> open_pc_window() {
  try {
    return std::make_unique<PcWindow>(pc::Window::open("bench", false));
  } catch (const pc::Failure& failure) {
    std::fprintf(stderr, "bench_window: %s\n", failure.what());
    return nullptr;
  }
}

// The window takes SDL down when it closes; the minimal present keeps it up
// for its own window while it lives.
struct MinimalSession {
  bool up = SDL_Init(SDL_INIT_VIDEO) == 0;
  ~MinimalSession() { SDL_Quit(); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::printf("usage: bench_window [FRAMES]  (200 unless given; bench/present.sh runs it)\n");
    return 0;
  }
  const bool number = !first.empty() && first.size() < 8 && first.find_first_not_of("0123456789") == std::string::npos;
  const int frames = argc > 1 && number ? std::atoi(first.c_str()) : argc > 1 ? 0 : 200;
  if (argc > 2 || frames < 1) {
    std::fprintf(stderr, "usage: bench_window [FRAMES]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
  std::printf("SDL_RENDER_DRIVER=%s: CPU time of this process per frame, median of %d rounds of %d frames\n",
              driver && *driver ? driver : "(unset)", kRounds, frames);
  // Turn about, so that a change in the machine's load falls on both alike.
  std::vector<Round> pc_rounds, minimal_rounds;
  for (int round = 0; round < kRounds; ++round) {
    {
      auto window = open_pc_window();
      if (!window) return 1;
      pc_rounds.push_back(one_round(*window, frames, true));
      if (round == kRounds - 1) paced_and_minimised(*window);
    }
    MinimalSession session;
    MinimalPresent minimal;
    if (!session.up || !minimal.ok) {
      std::fprintf(stderr, "bench_window: minimal present: %s\n", SDL_GetError());
      return 1;
    }
    minimal_rounds.push_back(one_round(minimal, frames, false));
  }
  auto line = [](const char* who, const std::vector<Round>& rounds) {
    std::vector<double> window, full, fps;
    for (const Round& r : rounds) {
      window.push_back(r.window.cpu_us_per_frame);
      full.push_back(r.fullscreen.cpu_us_per_frame);
      fps.push_back(r.fullscreen.frames_per_second);
    }
    std::printf("  %-8s %-16s 960x720 %6.0f us   fullscreen %s %6.0f us (%4.0f fps unpaced)\n", who,
                rounds.back().renderer.c_str(), median(window), rounds.back().fullscreen_size.c_str(), median(full),
                median(fps));
    return std::pair{median(window), median(full)};
  };
  const auto ours = line("pc", pc_rounds);
  const auto least = line("minimal", minimal_rounds);
  std::printf("  pc / minimal: %.2f at 960x720, %.2f at fullscreen\n", ours.first / least.first,
              ours.second / least.second);
  const auto median_of = [&](Costs Round::*costs) {
    std::vector<double> v;
    for (const Round& r : pc_rounds) v.push_back((r.*costs).cpu_us_per_frame);
    return median(v);
  };
  const double pixel = median_of(&Round::pixel), crt = median_of(&Round::crt), twice = median_of(&Round::sharp_twice);
  std::printf("  looks at 960x720: sharp %.0f us, pixel %.0f us, crt %.0f us; sharp at %dx%d (twice the area) %.0f us: %s\n",
              ours.first, pixel, crt, kTwiceWidth, kTwiceHeight, twice,
              std::max(pixel, crt) <= twice ? "every look within it" : "a look costs more");
  return 0;
}
