// The cost the machine adds to each frame, headless: a bare present, and a
// present that is also recorded as a PNG, or into an animated GIF.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "display/files/gif_recorder.h"
#include "display/core/machine.h"
#include "display/files/png_folder_recorder.h"
#include "display/sdl/crt_scale.h"
#include "display/sdl/sharp_scale.h"

static std::vector<std::uint8_t> busy_frame() {
  std::vector<std::uint8_t> frame(64000);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320));
  return frame;
}

static pc::Settings headless() {
  pc::Settings settings;
  settings.headless = true;
  return settings;
}

static void Present(benchmark::State& state) {
  pc::Machine machine("bench", headless(), {});
  machine.video_bios(0x0013);
  const auto frame = busy_frame();
  for (auto _ : state) machine.block_copy(machine.frame_memory(), frame.data(), frame.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Present);

static void RecordedPresent(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "bench-display-record";
  std::filesystem::remove_all(dir);
  pc::Devices devices;
  devices.outputs.push_back(std::make_unique<pc::PngFolderRecorder>(dir.string()));
  pc::Machine machine("bench", headless(), std::move(devices));
  machine.video_bios(0x0013);
  const auto frame = busy_frame();
  for (auto _ : state) machine.block_copy(machine.frame_memory(), frame.data(), frame.size());
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(RecordedPresent)->Unit(benchmark::kMillisecond);

// Each frame different all over (the worst case for the changed area): the
// GIF keeps every other one.
static void GifRecordedPresent(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "bench-display-record.gif";
  {
    pc::Devices devices;
    devices.outputs.push_back(std::make_unique<pc::GifRecorder>(path.string()));
    pc::Machine machine("bench", headless(), std::move(devices));
    machine.video_bios(0x0013);
    auto frame = busy_frame();
    for (auto _ : state) {
      for (auto& byte : frame) ++byte;
      machine.block_copy(machine.frame_memory(), frame.data(), frame.size());
    }
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove(path);
}
BENCHMARK(GifRecordedPresent)->Unit(benchmark::kMillisecond);

// The window's sharp scale on the CPU, at the window's first size and at a
// 1920 x 1080 screen's letterbox.
static void SharpScaleTo(benchmark::State& state) {
  const pc::SharpScale scale(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto frame = busy_frame();
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scale.width()) * static_cast<std::size_t>(scale.height()));
  for (auto _ : state) {
    scale.draw(frame.data(), colours, out.data(), scale.width() * 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(SharpScaleTo)->Args({960, 720})->Args({1358, 1018})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);

// The crt look on the CPU, at the window's first size, at twice its area
// (where the sharp look costs what no look may pass) and at fullscreen.
static void CrtScaleTo(benchmark::State& state) {
  pc::CrtScale scale(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto frame = busy_frame();
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scale.width()) * static_cast<std::size_t>(scale.height()));
  for (auto _ : state) {
    scale.draw(frame.data(), colours, out.data(), scale.width() * 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(CrtScaleTo)->Args({960, 720})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);
