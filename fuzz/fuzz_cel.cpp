// rotate's CEL load and palette upload, then a frame at an angle and a size
// the frame loop reaches. The type word, which a successful load ignores,
// picks them, so the fuzzer steers the frame as well as the picture.
#include <cstddef>
#include <cstdint>

#include "fuzz/headless_machine.h"
#include "rotate/rotate.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::switch_on_headless_machine("fuzz_cel");
  Make_Sine_Cosine_Table();
  Scr = new BYTE[64000];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file(".cel");
  file.write(data, size);
  // Each load releases the picture before, so nothing builds up.
  if (!Load_Picture(file.path().c_str()).empty()) return 0;
  SETRGBBLOCK(0, 256, RGB);
  // One frame an input, at an angle 0, 4, ..., 356 and a size 19..141.
  Angle = static_cast<std::int16_t>(data[0] % 90 * 4);
  Size = static_cast<std::int16_t>(19 + data[1] % 123);
  Draw_Frame();
  return 0;
}
