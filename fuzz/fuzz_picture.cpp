// mode13-picture's readers, through the converter's own entry, load_source,
// each by its real path: its CEL and PCX readers; libpng, libjpeg, giflib
// and libwebp in this process; SDL2_image (BMP, TGA, TIFF) and libheif
// (HEIC, AVIF) in the limited child process. The first byte picks the
// scratch file's name, and with it the format (most go by their contents,
// TGA, CEL and PCX by the name); the rest is the file. FUZZ_PICTURE_FORMAT
// (an extension, "jpg") holds one format for a run, to fuzz it alone. A
// crash of the child (a signal, a try beyond its confinement, a sanitizer's
// report) is a finding, shown with what the child said.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "fuzz/scratch_file.h"
#include "converter/photo.h"
#include "converter/readers/sandbox.h"

namespace {

constexpr const char* kExtensions[] = {".cel", ".pcx", ".png", ".jpg", ".gif", ".webp",
                                       ".heic", ".avif", ".bmp", ".tga", ".tif"};
constexpr std::size_t kFormats = sizeof kExtensions / sizeof kExtensions[0];

// The format a run is held to, or kFormats for the one the input picks.
std::size_t held_format() {
  const char* held = std::getenv("FUZZ_PICTURE_FORMAT");
  for (std::size_t i = 0; held != nullptr && i < kFormats; ++i) {
    if (std::strcmp(held, kExtensions[i] + 1) == 0) return i;
  }
  return kFormats;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile files[kFormats] = {
      fuzz::ScratchFile(kExtensions[0]), fuzz::ScratchFile(kExtensions[1]), fuzz::ScratchFile(kExtensions[2]),
      fuzz::ScratchFile(kExtensions[3]), fuzz::ScratchFile(kExtensions[4]), fuzz::ScratchFile(kExtensions[5]),
      fuzz::ScratchFile(kExtensions[6]), fuzz::ScratchFile(kExtensions[7]), fuzz::ScratchFile(kExtensions[8]),
      fuzz::ScratchFile(kExtensions[9]), fuzz::ScratchFile(kExtensions[10])};
  static const std::size_t held = held_format();
  if (size == 0) return 0;
  const fuzz::ScratchFile& file = files[held < kFormats ? held : data[0] % kFormats];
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
  } catch (const readers::ChildCrashed& crash) {
    // To the converter a refusal; here a finding: a reader in the child
    // crashed, reached beyond its file, or a sanitizer reported on it.
    std::fprintf(stderr, "%s\nfuzz_picture: %s\n", crash.report.c_str(), crash.what());
    std::abort();
  } catch (const std::runtime_error&) {
    // Refused with a reason: what a bad file should get.
  } catch (const std::bad_alloc&) {
    // Refused for want of memory, as mode13-picture says it.
  }
  return 0;
}
