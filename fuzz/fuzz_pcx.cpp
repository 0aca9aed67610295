// torvex's PCX load into page 1, the texture grab and a frame at a side the
// frame loop reaches, shown on a headless machine. Header bytes 4 and 5
// (Xmin and Ymin, which the loader ignores) pick the angle and the size.
#include <cstddef>
#include <cstdint>

#include "torvex/graphics.h"
#include "fuzz/headless_machine.h"
#include "torvex/pcx.h"
#include "torvex/render.h"
#include "fuzz/scratch_file.h"
#include "torvex/trig.h"

namespace {

constexpr std::int16_t Texture_Side = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::switch_on_headless_machine("fuzz_pcx");
  Init_Graphics();
  Make_Trig_Tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file(".pcx");
  file.write(data, size);
  Clear_Page(1);
  Set_Active_Page(1);
  Load_PCX(file.path().c_str());
  Grab_Texture(0, 0, Texture_Side, Texture_Side);

  // One frame an input, at an angle 0, 4, ..., 356 and a size 19..201
  // (sides 12..128).
  const auto angle = static_cast<std::int16_t>((size > 4 ? data[4] : 0) % 90 * 4);
  const auto side = static_cast<std::int16_t>((19 + (size > 5 ? data[5] : 0) % 183) * Texture_Side / 100);
  Clear_Page(1);
  Rotate_Texture(Texture, Texture_Side, Texture_Side, side, side, 160, 100, angle);
  Copy_Page(Pages[1], Pages[0]);
  delete[] Texture;  // the program grabs once; here every input grabs anew
  Texture = nullptr;
  return 0;
}
