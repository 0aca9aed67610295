// sample_photo NAME WIDTH HEIGHT OUT.png: one of the converter's photo-like
// test pictures as a true-colour PNG, for the page's photo tests to give
// the browser and mode13-picture alike.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "tools/converter/sample_photos.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/png_picture.h"
#include "tools/command_line/command_line.h"

namespace {

constexpr const char* kUsage = "usage: sample_photo NAME WIDTH HEIGHT OUT.png\n";

}  // namespace

int main(int argc, char** argv) {
  if (tools::answered_help(argc, argv, kUsage,
                           "Writes one of the converter's photo-like test pictures, WIDTH x HEIGHT, as a\n"
                           "true-colour PNG, for the page's photo tests.\n"
                           "Status: 0 written, 1 no picture of that NAME or OUT.png not written, 2 wrong\n"
                           "arguments.\n")) {
    return 0;
  }
  if (argc != 5) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    for (const pictures::SamplePhoto& sample : pictures::sample_photos(std::atoi(argv[2]), std::atoi(argv[3]))) {
      if (sample.name != argv[1]) continue;
      pictures::save_file(argv[4], pictures::encode_png(sample.image));
      return 0;
    }
    std::fprintf(stderr, "sample_photo: no picture named %s\n", argv[1]);
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "sample_photo: %s\n", problem.what());
  }
  return 1;
}
