// One frame of torvex: page 1 cleared and the 64 x 64 texture drawn turned
// and zoomed into it, at the smallest, a middle and the largest side.
#include <benchmark/benchmark.h>

#include <vector>

#include "torvex/graphics.h"
#include "torvex/render.h"
#include "torvex/trig.h"

static void Frame(benchmark::State& state) {
  const auto side = static_cast<std::int16_t>(state.range(0));
  std::vector<std::uint8_t> texture(64 * 64);
  for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint8_t>(i * 5 + i / 64);
  std::vector<std::uint8_t> page(Page_Bytes);
  Pages[1] = page.data();
  Make_Row_Table();
  Set_Active_Page(1);
  Make_Trig_Tables();
  std::int16_t degrees = 0;
  for (auto _ : state) {
    std::fill(page.begin(), page.end(), std::uint8_t{0});
    Rotate_Texture(texture.data(), 64, 64, side, side, 160, 100, degrees);
    degrees = static_cast<std::int16_t>((degrees + 4) % 360);
    benchmark::DoNotOptimize(page[32160]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Frame)->Arg(12)->Arg(64)->Arg(128);
