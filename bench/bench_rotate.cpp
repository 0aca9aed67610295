// One frame of rotate: the clear and the turned, zoomed picture, at the
// smallest, middle and largest zoom, the angle moving on 4 degrees a frame;
// for the largest picture whose 16-bit arithmetic never overflows
// (129 x 129) and for one that overhangs the frame on every side at most
// angles and zooms (512 x 512).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rotate/rotate.h"

static void Frame(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const auto zoom = static_cast<std::int32_t>(state.range(1));
  std::vector<BYTE> picture(static_cast<std::size_t>(side) * side);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<BYTE>(i * 7 + i / side);
  std::vector<BYTE> frame(64000);
  Scr = frame.data();
  Make_Sine_Cosine_Table();
  std::int16_t degrees = 0;
  for (auto _ : state) {
    std::memset(Scr, 0, 64000);
    Rotate(picture.data(), side, side, side * zoom / 100, side * zoom / 100, 160, 100, degrees);
    degrees = static_cast<std::int16_t>((degrees + 4) % 360);
    benchmark::DoNotOptimize(Scr[32160]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  Scr = nullptr;
}
BENCHMARK(Frame)->ArgNames({"side", "zoom"})->ArgsProduct({{129, 512}, {19, 80, 141}});
