// Whole frames side by side, in one run: each program's frame (clear, draw,
// present to the headless machine's frame memory) over its whole cycle of
// angles and sizes, planned and plain; the same turn and zoom of the same
// 8-bit picture by two peers, each drawing into a 320 x 200 8-bit frame
// presented the same way: SDL2_gfx's rotozoomSurface, blitted centred, and
// a plain inverse-mapping loop over the turned picture's bounding box; and
// the floor, a clear and a present alone. Then rotate's cost against the
// picture's size (the demo picture resampled to 64 up to 8192 pixels
// square) beside both peers at each size; each program's start to its first
// present, and its peak memory, as separate headless processes. Tables of
// the least times and their ratios close the run, with each program's cycle
// also against a floor run right after it, and each size's frames against
// the loop run right after them (the medians of those ratios), which a
// shared machine's changing load moves far less.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "torvex/graphics.h"
#include "pc/pc.h"
#include "torvex/palette.h"
#include "torvex/pcx.h"
#include "torvex/planned_texture.h"
#include "torvex/render.h"
#include "rotate/planned_scan.h"
#include "rotate/rotate.h"
#include "torvex/trig.h"
#include "programs/descriptions.h"

#ifdef MODE13_PEER
#include <SDL2/SDL.h>
#include <SDL2/SDL2_rotozoom.h>
#endif

extern char** environ;

namespace {

// Every (angle, size) pair each program shows, once: the angle repeats
// every 90 frames, the size every 244 (rotate) or 364 (torvex) frames.
constexpr int Rotate_Cycle = 10980;
constexpr int Torvex_Cycle = 16380;
constexpr int Torvex_Side = 64;

void Present(const std::uint8_t* frame) { pc::block_copy(pc::frame_memory(), frame, pc::kFrameBytes); }

// The demo pictures, loaded by the programs' own loaders.
void Load_Rotate_Picture() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  const std::string problem = Load_Picture((std::string(MODE13_DEMO_DIR "/") + programs::rotate.picture).c_str());
  if (!problem.empty()) std::fprintf(stderr, "bench_frames: rotate picture: %s\n", problem.c_str());
  Make_Sine_Cosine_Table();
}

void Load_Torvex_Texture() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  Make_Row_Table();
  Alloc_Pages();
  Set_Active_Page(1);
  Load_PCX((std::string(MODE13_DEMO_DIR "/") + programs::torvex.picture).c_str());
  Grab_Texture(0, 0, Torvex_Side, Torvex_Side);
  Make_Trig_Tables();
}

// torvex's frame loop steps: 4 degrees a frame, the size 19..201 percent.
struct Torvex_Step {
  std::int16_t angle = 0, size = 20, direction = 1;
  std::int16_t Next() {
    angle = static_cast<std::int16_t>((angle + 4) % 360);
    size = static_cast<std::int16_t>(size + direction);
    if (size > 200 || size < 20) direction = static_cast<std::int16_t>(-direction);
    return static_cast<std::int16_t>(size * Torvex_Side / 100);
  }
};

// A frame of the floor: clear and present, nothing drawn.
void Floor_Frame(std::vector<std::uint8_t>& frame) {
  std::memset(frame.data(), 0, frame.size());
  Present(frame.data());
}

void Floor(benchmark::State& state) {
  std::vector<std::uint8_t> frame(pc::kFrameBytes);
  for (auto _ : state) Floor_Frame(frame);
}

// A program's cycle against the floor run right after it, as many frames:
// on a shared machine the two then meet the same load, and their ratio
// holds far steadier from run to run than either time does.
class Against_Floor {
 public:
  Against_Floor() : frame_(pc::kFrameBytes), start_(std::chrono::steady_clock::now()) {}
  void Report(benchmark::State& state) {
    const auto cycle_end = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) Floor_Frame(frame_);
    const std::chrono::duration<double> cycle = cycle_end - start_;
    const std::chrono::duration<double> floor = std::chrono::steady_clock::now() - cycle_end;
    state.counters["x_floor"] = cycle / floor;
  }

 private:
  std::vector<std::uint8_t> frame_;  // made before the cycle, so its making is timed by neither
  std::chrono::steady_clock::time_point start_;
};

void Rotate_Frame(benchmark::State& state, bool plain) {
  Load_Rotate_Picture();
  std::vector<BYTE> frame(pc::kFrameBytes);
  Scr = frame.data();
  Plain_Line_Copy = plain;
  Angle = 0;
  Size = 20;
  SizeDir = 1;
  Against_Floor paired;
  for (auto _ : state) {
    Next_Angle_And_Size();
    Draw_Frame();
    Present(Scr);
  }
  paired.Report(state);
  Plain_Line_Copy = false;
  Scr = nullptr;
}

void Torvex_Frame(benchmark::State& state, bool plain) {
  Load_Torvex_Texture();
  Plain_Texture_Lines = plain;
  Torvex_Step step;
  Against_Floor paired;
  for (auto _ : state) {
    Clear_Page(1);
    const std::int16_t side = step.Next();
    Rotate_Texture(Texture, Torvex_Side, Torvex_Side, side, side, 160, 100, step.angle);
    Copy_Page(Pages[1], Pages[0]);
  }
  paired.Report(state);
  Plain_Texture_Lines = false;
}

// The plain inverse-mapping loop: each frame pixel of the turned picture's
// bounding box (within the frame) is mapped back into the picture, in 16.16
// fixed point stepped along the row, and takes the byte it lands on, if it
// lands inside. It turns clockwise, as the programs do.
class Loop_Peer {
 public:
  Loop_Peer(const std::uint8_t* pixels, int width, int height)
      : pixels_(pixels), width_(width), height_(height), frame_(pc::kFrameBytes) {}
  void Frame(int degrees, double zoom) {
    std::memset(frame_.data(), 0, frame_.size());
    const double radians = degrees * 3.14159265358979 / 180, c = std::cos(radians), s = std::sin(radians);
    const double half_w = width_ * zoom / 2, half_h = height_ * zoom / 2;
    const double reach_x = std::abs(c) * half_w + std::abs(s) * half_h;
    const double reach_y = std::abs(s) * half_w + std::abs(c) * half_h;
    const int x0 = std::max(0, static_cast<int>(std::floor(160 - reach_x)));
    const int x1 = std::min(pc::kScreenWidth, static_cast<int>(std::ceil(160 + reach_x)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(100 - reach_y)));
    const int y1 = std::min(pc::kScreenHeight, static_cast<int>(std::ceil(100 + reach_y)) + 1);
    // Frame (x, y) shows the picture at (u, v): the turn and zoom undone.
    const double unit = 65536 / zoom;
    const auto du_dx = static_cast<std::int32_t>(c * unit), dv_dx = static_cast<std::int32_t>(-s * unit);
    const auto du_dy = static_cast<std::int32_t>(s * unit), dv_dy = static_cast<std::int32_t>(c * unit);
    const auto width = static_cast<std::uint32_t>(width_), height = static_cast<std::uint32_t>(height_);
    for (int y = y0; y < y1; ++y) {
      std::int32_t u = width_ * 32768 + (x0 - 160) * du_dx + (y - 100) * du_dy;
      std::int32_t v = height_ * 32768 + (x0 - 160) * dv_dx + (y - 100) * dv_dy;
      std::uint8_t* const row = frame_.data() + y * pc::kScreenWidth;
      for (int x = x0; x < x1; ++x, u += du_dx, v += dv_dx) {
        const auto pu = static_cast<std::uint32_t>(u >> 16), pv = static_cast<std::uint32_t>(v >> 16);
        if (pu < width && pv < height) row[x] = pixels_[pv * width + pu];
      }
    }
    Present(frame_.data());
  }

 private:
  const std::uint8_t* pixels_;
  int width_, height_;
  std::vector<std::uint8_t> frame_;
};

void Rotate_Loop(benchmark::State& state) {
  Load_Rotate_Picture();
  Loop_Peer loop(BitMap, BitMap_Width, BitMap_Heigth);
  Angle = 0;
  Size = 20;
  SizeDir = 1;
  for (auto _ : state) {
    Next_Angle_And_Size();
    loop.Frame(Angle, Size / 100.0);
  }
}

void Torvex_Loop(benchmark::State& state) {
  Load_Torvex_Texture();
  Loop_Peer loop(Texture, Torvex_Side, Torvex_Side);
  Torvex_Step step;
  for (auto _ : state) {
    const std::int16_t side = step.Next();
    loop.Frame(step.angle, static_cast<double>(side) / Torvex_Side);
  }
}

// rotate's cost against the picture's size: the demo picture resampled to
// side x side (nearest), drawn at the angle and size of every 11th frame of
// the cycle. 11 shares no factor with the angle's period (90 frames) or the
// size's (244), so those 998 frames still show every angle and every size.
constexpr int Curve_Stride = 11;
constexpr int Curve_Frames = Rotate_Cycle / Curve_Stride;
constexpr int Curve_Sides[] = {64, 128, 256, 512, 576, 640, 768, 1024, 1536, 2048, 8192};
// The converter's largest picture, 8192 on a side, is drawn by rotate and
// the loop only: SDL2_gfx makes the whole turned picture each frame, over
// 100 million pixels there.
constexpr int Peerless_Side = 8192;

std::vector<std::uint8_t> Resampled_Picture(int side) {
  Load_Rotate_Picture();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      pixels[static_cast<std::size_t>(y) * side + x] =
          BitMap[(y * BitMap_Heigth / side) * BitMap_Width + x * BitMap_Width / side];
    }
  }
  return pixels;
}

// rotate's own rule for the angle and size, Curve_Stride frames a step.
struct Curve_Step {
  std::int16_t angle = 0, size = 20, direction = 1;
  void Next() {
    for (int i = 0; i < Curve_Stride; ++i) {
      angle = static_cast<std::int16_t>((angle + 4) % 360);
      size = static_cast<std::int16_t>(size + direction);
      if (size > 140 || size < 20) direction = static_cast<std::int16_t>(-direction);
    }
  }
};

// The frames at one size, then the loop over the same frames at once: the
// median of those ratios is the size's "paired" figure against the loop.
void Rotate_Size(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> pixels = Resampled_Picture(side);
  BYTE* const demo = BitMap;
  const WORD demo_width = BitMap_Width, demo_height = BitMap_Heigth;
  BitMap = pixels.data();
  BitMap_Width = BitMap_Heigth = static_cast<WORD>(side);
  std::vector<BYTE> frame(pc::kFrameBytes);
  Scr = frame.data();
  Loop_Peer loop(pixels.data(), side, side);
  Curve_Step step, loop_step;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    step.Next();
    Angle = step.angle;
    Size = step.size;
    Draw_Frame();
    Present(Scr);
  }
  const auto frames_end = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    loop_step.Next();
    loop.Frame(loop_step.angle, loop_step.size / 100.0);
  }
  const std::chrono::duration<double> frames = frames_end - start;
  const std::chrono::duration<double> loop_frames = std::chrono::steady_clock::now() - frames_end;
  state.counters["x_loop"] = frames / loop_frames;
  Scr = nullptr;
  BitMap = demo;
  BitMap_Width = demo_width;
  BitMap_Heigth = demo_height;
}

void Loop_Size(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> pixels = Resampled_Picture(side);
  Loop_Peer loop(pixels.data(), side, side);
  Curve_Step step;
  for (auto _ : state) {
    step.Next();
    loop.Frame(step.angle, step.size / 100.0);
  }
}

#ifdef MODE13_PEER
// rotozoomSurface turns counter-clockwise; the programs turn clockwise.
// The frame shares the picture's palette, so the blit maps no colours.
struct Peer {
  SDL_Surface* picture;
  SDL_Surface* frame;
  Peer(std::uint8_t* pixels, int width, int height, const std::uint8_t* rgb6) {
    picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 8, width, SDL_PIXELFORMAT_INDEX8);
    frame = SDL_CreateRGBSurfaceWithFormat(0, pc::kScreenWidth, pc::kScreenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
      const auto six_to_eight = [&](int c) { return static_cast<Uint8>(rgb6[3 * i + c] * 255 / 63); };
      colours[i] = {six_to_eight(0), six_to_eight(1), six_to_eight(2), 255};
    }
    SDL_SetPaletteColors(picture->format->palette, colours, 0, 256);
    SDL_SetPaletteColors(frame->format->palette, colours, 0, 256);
  }
  ~Peer() {
    SDL_FreeSurface(frame);
    SDL_FreeSurface(picture);
  }
  void Frame(int degrees, double zoom) {
    SDL_FillRect(frame, nullptr, 0);
    SDL_Surface* turned = rotozoomSurface(picture, -degrees, zoom, SMOOTHING_OFF);
    SDL_Rect at = {160 - turned->w / 2, 100 - turned->h / 2, turned->w, turned->h};
    SDL_BlitSurface(turned, nullptr, frame, &at);
    SDL_FreeSurface(turned);
    Present(static_cast<const std::uint8_t*>(frame->pixels));
  }
};

void Rotate_Peer(benchmark::State& state) {
  Load_Rotate_Picture();
  Peer peer(BitMap, BitMap_Width, BitMap_Heigth, RGB);
  Angle = 0;
  Size = 20;
  SizeDir = 1;
  for (auto _ : state) {
    Next_Angle_And_Size();
    peer.Frame(Angle, Size / 100.0);
  }
}

void Torvex_Peer(benchmark::State& state) {
  Load_Torvex_Texture();
  Peer peer(Texture, Torvex_Side, Torvex_Side, Palette);
  Torvex_Step step;
  for (auto _ : state) {
    const std::int16_t side = step.Next();
    peer.Frame(step.angle, static_cast<double>(side) / Torvex_Side);
  }
}

void Gfx_Size(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> pixels = Resampled_Picture(side);
  Peer peer(pixels.data(), side, side, RGB);
  Curve_Step step;
  for (auto _ : state) {
    step.Next();
    peer.Frame(step.angle, step.size / 100.0);
  }
}
#endif

// The peak resident memory of a running process, from /proc; 0 once it
// has ended. (The rusage of a spawned child is no use here: it counts the
// parent's memory, shared until the child's exec.)
double Resident_Peak_KiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

// One headless process of `program` (run in the demo folder, where its
// picture is) that presents `frames` frames: its wall time and, when it is
// watched, its peak resident memory. Started by posix_spawn, not
// os::Child's fork: the time measured is the program's start, not a copy
// of this benchmark's memory.
struct Process_Run {
  double seconds = 0;
  double peak_kib = 0;
};

Process_Run Run_Program(const char* program, int frames, bool watched) {
  std::string frames_setting = "VGA_FRAMES=" + std::to_string(frames);
  std::string headless_setting = "VGA_HEADLESS=1";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "VGA_", 4) != 0) env.push_back(*e);
  }
  env.push_back(headless_setting.data());
  env.push_back(frames_setting.data());
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, MODE13_DEMO_DIR);
  Process_Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, program, &actions, nullptr, argv, env.data()) == 0) {
    // Watched, it is looked at every half millisecond until it ends.
    while (waitpid(pid, &status, watched ? WNOHANG : 0) == 0) {
      run.peak_kib = std::max(run.peak_kib, Resident_Peak_KiB(pid));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "bench_frames: %s failed\n", program);
  return run;
}

// Start to first present: the machine switches off right after it, so the
// process's whole life is that and its exit.
void Start_To_First_Present(benchmark::State& state, const char* program) {
  for (auto _ : state) state.SetIterationTime(Run_Program(program, 1, false).seconds);
}

// A whole cycle of frames in one process, as a user runs it, watched for
// its peak memory.
void Whole_Process(benchmark::State& state, const char* program, int frames) {
  double peak = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Process_Run run = Run_Program(program, frames, true);
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peak_kib);
    seconds += run.seconds;
  }
  state.counters["us_per_frame"] = benchmark::Counter(seconds * 1e6 / frames, benchmark::Counter::kAvgIterations);
  state.counters["peak_KiB"] = peak;
}

// The console output, and the least times it saw, for the closing tables.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string& args = run.run_name.args;
      const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
      if (run.aggregate_name == "min") least_us_[name] = run.GetAdjustedRealTime();
      if (run.aggregate_name != "median") continue;
      for (const char* counter : {"x_floor", "x_loop"}) {
        const auto paired = run.counters.find(counter);
        if (paired != run.counters.end()) paired_[name + " " + counter] = paired->second;
      }
    }
  }
  // Rows and ratios only for what ran: "-" where a part was left out (by
  // a filter, or SDL2_gfx missing). "x floor" is the least frame over the
  // least floor; "paired" the median of each cycle over its own floor.
  void Print_Frames() const {
    const double floor = Found(least_us_, "Floor");
    std::printf("\n%-16s %10s %10s %10s %10s %10s %10s\n", "frame", "us/frame", "x SDL2_gfx", "x loop", "x floor",
                "paired", "x plain");
    for (const std::string name : {"Rotate", "Torvex"}) {
      const std::string planned = name + "_Frame/planned", plain = name + "_Frame/plain";
      const double planned_us = Found(least_us_, planned), plain_us = Found(least_us_, plain);
      const double peer = Found(least_us_, name + "_Peer"), loop = Found(least_us_, name + "_Loop");
      Row(name + " planned", planned_us,
          {Ratio(planned_us, peer), Ratio(planned_us, loop), Ratio(planned_us, floor),
           Found(paired_, planned + " x_floor"), Ratio(planned_us, plain_us)});
      Row(name + " plain", plain_us,
          {Ratio(plain_us, peer), Ratio(plain_us, loop), Ratio(plain_us, floor), Found(paired_, plain + " x_floor"),
           0});
      Row(name + " SDL2_gfx", peer, {});
      Row(name + " loop", loop, {});
    }
    Row("floor", floor, {});
  }
  // rotate against the picture's size, beside both peers at each size.
  // "x loop" is the least frame over the loop's least; "paired" the median
  // of each run over the loop's run right after it.
  void Print_Sizes() const {
    std::printf("\n%-16s %10s %10s %10s %10s %10s %10s\n", "picture", "us/frame", "loop", "SDL2_gfx", "x loop", "paired",
                "x SDL2_gfx");
    for (const int side : Curve_Sides) {
      // Formatted, not joined: g++ 12 warns falsely (-Wrestrict) on a
      // literal joined to a std::string temporary here in a Release build.
      char arg[16], picture[32];
      std::snprintf(arg, sizeof arg, "/%d", side);
      std::snprintf(picture, sizeof picture, "%d x %d", side, side);
      const double planned = Found(least_us_, std::string("Rotate_Size") + arg);
      const double loop = Found(least_us_, std::string("Loop_Size") + arg);
      const double peer = Found(least_us_, std::string("Gfx_Size") + arg);
      Row(picture, planned,
          {loop, peer, Ratio(planned, loop), Found(paired_, std::string("Rotate_Size") + arg + " x_loop"),
           Ratio(planned, peer)});
    }
  }

 private:
  // 0 where either part is missing.
  static double Ratio(double us, double other) { return us == 0 || other == 0 ? 0 : us / other; }
  static void Row(const std::string& name, double us, std::array<double, 5> figures) {
    if (us == 0) return;
    std::printf("%-16s %10.2f", name.c_str(), us);
    for (const double figure : figures) {
      if (figure == 0) {
        std::printf(" %10s", "-");
      } else {
        std::printf(" %10.3f", figure);
      }
    }
    std::printf("\n");
  }
  static double Found(const std::map<std::string, double>& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? 0.0 : found->second;
  }
  std::map<std::string, double> least_us_;
  std::map<std::string, double> paired_;
};

// Each repetition is one whole cycle. On a shared machine the least of
// them is the one least disturbed, and the closing table uses it.
void Frames(benchmark::internal::Benchmark* b, int frames) {
  b->Iterations(frames)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(Floor)->Apply([](auto* b) { Frames(b, Torvex_Cycle); });
BENCHMARK_CAPTURE(Rotate_Frame, planned, false)->Apply([](auto* b) { Frames(b, Rotate_Cycle); });
BENCHMARK_CAPTURE(Rotate_Frame, plain, true)->Apply([](auto* b) { Frames(b, Rotate_Cycle); });
BENCHMARK_CAPTURE(Torvex_Frame, planned, false)->Apply([](auto* b) { Frames(b, Torvex_Cycle); });
BENCHMARK_CAPTURE(Torvex_Frame, plain, true)->Apply([](auto* b) { Frames(b, Torvex_Cycle); });
BENCHMARK(Rotate_Loop)->Apply([](auto* b) { Frames(b, Rotate_Cycle); });
BENCHMARK(Torvex_Loop)->Apply([](auto* b) { Frames(b, Torvex_Cycle); });
#ifdef MODE13_PEER
BENCHMARK(Rotate_Peer)->Apply([](auto* b) { Frames(b, Rotate_Cycle); });
BENCHMARK(Torvex_Peer)->Apply([](auto* b) { Frames(b, Torvex_Cycle); });
#endif
// Each size's benchmarks side by side, from the smallest picture up.
void Sizes(benchmark::internal::Benchmark* b) {
  for (const int side : Curve_Sides) b->Arg(side);
  Frames(b, Curve_Frames);
}
void Peer_Sizes(benchmark::internal::Benchmark* b) {
  for (const int side : Curve_Sides) {
    if (side != Peerless_Side) b->Arg(side);
  }
  Frames(b, Curve_Frames);
}
BENCHMARK(Rotate_Size)->Apply(Sizes);
BENCHMARK(Loop_Size)->Apply(Sizes);
#ifdef MODE13_PEER
BENCHMARK(Gfx_Size)->Apply(Peer_Sizes);
#endif
BENCHMARK_CAPTURE(Start_To_First_Present, rotate, ROTATE_EXE)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Start_To_First_Present, torvex, TORVEX_EXE)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Whole_Process, rotate, ROTATE_EXE, Rotate_Cycle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Whole_Process, torvex, TORVEX_EXE, Torvex_Cycle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("VGA_HEADLESS", "1", 1);
  for (const char* name : {"VGA_RECORD", "VGA_FRAMES", "VGA_KEYS", "VGA_FPS"}) unsetenv(name);
  return pc::run({.name = "bench_frames"}, argc, argv, [] {
    pc::int10(0x0013);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.Print_Frames();
    summary.Print_Sizes();
    benchmark::Shutdown();
    return 0;
  });
}
