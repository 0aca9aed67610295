// One frame of rotate: the clear and the turned, zoomed picture, for the
// largest picture it draws exactly as on the original (129 x 129), at the
// smallest, middle and largest zoom, the angle moving on 4 degrees a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rotate.h"

static void Frame(benchmark::State& state) {
  const std::int32_t zoom = static_cast<std::int32_t>(state.range(0));
  constexpr std::int32_t side = 129;
  std::vector<BYTE> picture(side * side);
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
}
BENCHMARK(Frame)->Arg(19)->Arg(80)->Arg(141);
