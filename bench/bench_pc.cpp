// The cost the machine adds to each frame, headless: a bare present, and a
// present that is also recorded as a PNG, or into an animated GIF.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "pc/files/background_output.h"
#include "pc/files/file_captures.h"
#include "pc/files/gif_recorder.h"
#include "pc/files/recorders.h"
#include "pc/core/hardware.h"
#include "pc/core/machine.h"
#include "pc/files/png_folder_recorder.h"
#include "pc/sdl/crt_scale.h"
#include "pc/sdl/sharp_scale.h"

static std::vector<std::uint8_t> busy_frame() {
  std::vector<std::uint8_t> frame(pc::kFrameBytes);
  constexpr std::size_t kWidth = pc::kScreenWidth;
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i % kWidth) ^ (i / kWidth));
  return frame;
}

// Presents a frame that differs all over from the one before, once an
// iteration.
static void present_changing_frames(pc::Machine& machine, benchmark::State& state) {
  auto frame = busy_frame();
  for (auto _ : state) {
    for (auto& byte : frame) ++byte;
    machine.block_copy(machine.frame_memory(), frame.data(), frame.size());
  }
  state.SetItemsProcessed(state.iterations());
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
    present_changing_frames(machine, state);
  }
  std::filesystem::remove(path);
}
BENCHMARK(GifRecordedPresent)->Unit(benchmark::kMillisecond);

// A present recorded in each format and size, each frame different all over:
// what a sustained recording costs a frame, encoder and all (one that
// works on a thread of its own holds the drawing thread only while its
// queue is full). Arguments: the format, the blow-up (0 raw, 1 4:3).
static void FormatRecordedPresent(benchmark::State& state) {
  const auto format = static_cast<pc::CaptureFormat>(state.range(0));
  const pc::Scale scale = state.range(1) ? pc::Scale{5, 6} : pc::Scale{};
  const auto path = std::filesystem::temp_directory_path() /
                    (std::string("bench-display-record") + pc::extension_of(format));
  std::filesystem::remove(path);
  {
    pc::Devices devices;
    devices.outputs.push_back(pc::make_recorder(format, path.string(), scale));
    pc::Machine machine("bench", headless(), std::move(devices));
    machine.video_bios(0x0013);
    present_changing_frames(machine, state);
    state.SetLabel(std::string(pc::name_of(format)) + (state.range(1) ? " 4:3" : " raw"));
  }
  std::filesystem::remove(path);
}
BENCHMARK(FormatRecordedPresent)
    ->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Args({2, 1})->Args({3, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten seconds of presents at the PC's own 70.086 a second, each recorded in
// each format at 4:3: the rate the presents kept (what a window would
// show while recording), and how long the file then took to complete.
// Arguments: the format. Frames of rotate's kind: a picture turned, every
// pixel changed, over a still border.
static void PacedRecordedPresents(benchmark::State& state) {
  const auto format = static_cast<pc::CaptureFormat>(state.range(0));
  const auto path = std::filesystem::temp_directory_path() / (std::string("bench-paced") + pc::extension_of(format));
  for (auto _ : state) {
    std::filesystem::remove(path);
    pc::Settings settings = headless();
    settings.fps = 70.086;
    pc::Devices devices;
    devices.outputs.push_back(pc::make_recorder(format, path.string(), pc::Scale{5, 6}));
    pc::Machine machine("bench", settings, std::move(devices));
    machine.video_bios(0x0013);
    auto frame = busy_frame();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 701; ++n) {
      for (std::size_t i = 0; i < 40000; ++i) frame[i + 12000] = static_cast<std::uint8_t>(frame[i + 12000] + 1);
      machine.block_copy(machine.frame_memory(), frame.data(), frame.size());
    }
    const auto presented = std::chrono::steady_clock::now();
    machine.finish(0);
    const auto done = std::chrono::steady_clock::now();
    state.counters["presents_per_s"] = 700 / std::chrono::duration<double>(presented - start).count();
    state.counters["finish_s"] = std::chrono::duration<double>(done - presented).count();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  }
  state.SetLabel(pc::name_of(format));
  std::filesystem::remove(path);
}
BENCHMARK(PacedRecordedPresents)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The last seconds kept for the replay key: what each present costs the
// drawing thread for it (the frame compressed), beside captures that keep
// none.
static void ReplayKeptPresent(benchmark::State& state) {
  pc::Devices devices;
  devices.captures = std::make_unique<pc::FileCaptures>(
      "bench", std::filesystem::temp_directory_path().string() + "/", pc::FileCaptures::Recorder{},
      pc::CaptureForm{pc::CaptureFormat::gif, {}, static_cast<int>(state.range(0))});
  pc::Machine machine("bench", headless(), std::move(devices));
  machine.video_bios(0x0013);
  present_changing_frames(machine, state);
}
BENCHMARK(ReplayKeptPresent)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// What a present costs the drawing thread (its own CPU time) while a
// capture runs, with and without the last seconds kept: the frames go to
// the capture's queue (background_output.h) as the replay keeps them. The
// capture's encoder is left out (it does nothing with the frames), so
// only the drawing thread's part is timed. Arguments: the seconds kept,
// and whether a capture runs.
static void CapturingPresent(benchmark::State& state) {
  class Dropped : public pc::Output {
   public:
    void show(const pc::Frame&) override {}
    void finish() override {}
  };
  pc::Devices devices;
  auto captures = std::make_unique<pc::FileCaptures>(
      "bench", std::filesystem::temp_directory_path().string() + "/",
      [](const std::string&) { return std::make_unique<pc::BackgroundOutput>(std::make_unique<Dropped>()); },
      pc::CaptureForm{pc::CaptureFormat::gif, {}, static_cast<int>(state.range(0))});
  if (state.range(1)) captures->toggle();
  devices.captures = std::move(captures);
  pc::Machine machine("bench", headless(), std::move(devices));
  machine.video_bios(0x0013);
  present_changing_frames(machine, state);
  state.SetLabel(std::string(state.range(0) ? "replay kept" : "no replay") + (state.range(1) ? ", capturing" : ""));
}
BENCHMARK(CapturingPresent)->Args({0, 1})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMicrosecond);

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
