// sample_photo NAME WIDTH HEIGHT OUT.png|OUT.heic|OUT.avif: one of the
// converter's photo-like test pictures as a true-colour PNG, or through
// libheif's encoders as a HEIC or AVIF, for the page's photo tests to give
// the browser and mode13-picture alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "converter/readers/format_samples.h"
#include "converter/drawn_photos.h"
#include "formats/file_bytes.h"
#include "formats/png_picture.h"
#include "os/command_line.h"

namespace {

constexpr const char* kUsage = "usage: sample_photo NAME WIDTH HEIGHT OUT.png|OUT.heic|OUT.avif\n";

// The file's bytes in the format its name ends in.
std::vector<std::uint8_t> encoded(const pictures::RgbImage& image, std::string_view out) {
  for (const char* format : {"heic", "avif"}) {
    if (out.ends_with(std::string(".") + format)) {
      return readers::sample_heif({image.width, image.height, image.rgb}, format);
    }
  }
  return pictures::encode_png(image);
}

}  // namespace

int main(int argc, char** argv) {
  if (os::answered_help(argc, argv, kUsage,
                           "Writes one of the converter's photo-like test pictures, WIDTH x HEIGHT, as a\n"
                           "true-colour PNG, or a HEIC or AVIF by OUT's extension, for the page's photo\n"
                           "tests.\n"
                           "Status: 0 written, 1 no picture of that NAME or OUT not written, 2 wrong\n"
                           "arguments.\n")) {
    return 0;
  }
  if (argc != 5) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    for (const pictures::SamplePhoto& sample : pictures::drawn_photos(std::atoi(argv[2]), std::atoi(argv[3]))) {
      if (sample.name != argv[1]) continue;
      pictures::save_file(argv[4], encoded(sample.image, argv[4]));
      return 0;
    }
    std::fprintf(stderr, "sample_photo: no picture named %s\n", argv[1]);
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "sample_photo: %s\n", problem.what());
  }
  return 1;
}
