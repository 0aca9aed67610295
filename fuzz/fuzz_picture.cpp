// mode13-picture's readers, through the converter's own entry, load_source:
// its CEL and PCX readers, and other pictures through SDL2_image with its
// palette and transparency handling. The first byte picks the file's
// extension, which is what load_source goes by; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "scratch_file.h"
#include "tools/converter/photo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile files[] = {fuzz::ScratchFile(".cel"), fuzz::ScratchFile(".pcx"),
                                            fuzz::ScratchFile(".png")};
  if (size == 0) return 0;
  const fuzz::ScratchFile& file = files[data[0] % 3];
  file.write(data + 1, size - 1);
  try {
    const pictures::SourcePicture source = pictures::load_source(file.path(), {0x10, 0x20, 0x30});
    const pictures::RgbImage& image = source.image;
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // What the converter relies on: a picture with pixels, all of them there.
    if (image.width < 1 || image.height < 1 || image.rgb.size() != pixels * 3) std::abort();
    if (source.indexed && (source.indexed->pixels.size() != pixels || source.indexed->width != image.width)) {
      std::abort();
    }
  } catch (const std::runtime_error&) {
    // Refused with a reason: what a bad file should get.
  }
  return 0;
}
