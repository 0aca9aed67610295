// The cost the machine adds to each frame, headless: a bare present, and a
// present that is also recorded as a PNG, or into an animated GIF.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "gif_recorder.h"
#include "machine.h"
#include "png_folder_recorder.h"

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
  std::vector<std::unique_ptr<pc::Output>> outputs;
  outputs.push_back(std::make_unique<pc::PngFolderRecorder>(dir.string()));
  pc::Machine machine("bench", headless(), std::move(outputs));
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
    std::vector<std::unique_ptr<pc::Output>> outputs;
    outputs.push_back(std::make_unique<pc::GifRecorder>(path.string()));
    pc::Machine machine("bench", headless(), std::move(outputs));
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
