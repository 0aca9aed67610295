// sample_photo NAME WIDTH HEIGHT OUT.png: one of the converter's photo-like
// test pictures as a true-colour PNG, for the page's photo tests to give
// the browser and mode13-picture alike.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tools/converter/sample_photos.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/png_picture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: sample_photo NAME WIDTH HEIGHT OUT.png\n", stderr);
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
