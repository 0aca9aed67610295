// picture_quality [FOLDER]: how close mode13-picture's colours come to the
// scaled source, beside ImageMagick's "-colors 256" on the same scaled
// source, as PSNR in dB (higher is closer). Ours is measured as the display
// shows it: 6-bit colours, entry 0 the background, 254 colours left for a
// CEL and 255 for a PCX. ImageMagick's picture is measured twice: with its
// 256 colours at 8 bits, as its file holds them, and as the display would
// show them, at 6 bits. The pictures stay in FOLDER when one is given.
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/converter/convert.h"
#include "tools/converter/quantise.h"
#include "tools/converter/resample.h"
#include "tools/converter/sample_photos.h"
#include "tools/converter/six_bit_colour.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/png_picture.h"

namespace {

namespace fs = std::filesystem;
using namespace pictures;

constexpr const char* kImageMagick = "/usr/bin/convert";

double psnr(const RgbImage& reference, const RgbImage& candidate) {
  double squares = 0;
  for (std::size_t i = 0; i < reference.rgb.size(); ++i) {
    const double d = static_cast<double>(reference.rgb[i]) - candidate.rgb[i];
    squares += d * d;
  }
  const double mse = squares / static_cast<double>(reference.rgb.size());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

RgbImage shown(IndexedPicture picture) {
  for (Rgb& entry : picture.palette) entry = widen6(entry);
  return to_rgb(picture);
}

RgbImage at_six_bits(RgbImage image) {
  for (std::uint8_t& c : image.rgb) c = shown8(c);
  return image;
}

RgbImage imagemagick(const fs::path& source, const fs::path& result) {
  const std::string command = std::string(kImageMagick) + " '" + source.string() + "' -colors 256 'PNG8:" +
                              result.string() + "'";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("ImageMagick failed: " + command);
  }
  return load_source(result, {0, 0, 0}).image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: picture_quality [FOLDER]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "picture-quality-XXXXXX").string();
  const bool keep = argc == 2;
  // The paths go to ImageMagick through the shell, inside single quotes.
  if (keep && std::string(argv[1]).find('\'') != std::string::npos) {
    std::fprintf(stderr, "picture_quality: %s: a folder name with a single quote is not supported\n", argv[1]);
    return 2;
  }
  if (!keep && mkdtemp(pattern.data()) == nullptr) {
    std::perror("picture_quality: cannot make a temporary folder");
    return 1;
  }
  const fs::path folder = keep ? fs::path(argv[1]) : fs::path(pattern);
  try {
    fs::create_directories(folder);
    struct Layout {
      const char* name;
      bool spin_fit;
      int last_usable;
    };
    const Layout layouts[] = {{"CEL", true, 254}, {"320x200", false, 255}};
    std::printf("%-10s %-10s %7s %11s %13s %13s\n", "picture", "size", "ours", "ours plain", "IM 8-bit", "IM shown");
    for (const SamplePhoto& photo : sample_photos(640, 480)) {
      for (const Layout& layout : layouts) {
        const Size2 size = layout.spin_fit ? fit_for_spin(photo.image.width, photo.image.height)
                                           : fitted({photo.image.width, photo.image.height}, kPage, false);
        const RgbImage scaled = resample(photo.image, size.width, size.height);
        const std::string stem = photo.name + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
        const fs::path source = folder / (stem + ".png");
        save_file(source, encode_png(scaled));
        const double ours = psnr(scaled, shown(quantise(scaled, {{0, 0, 0}, layout.last_usable, true})));
        const double plain = psnr(scaled, shown(quantise(scaled, {{0, 0, 0}, layout.last_usable, false})));
        const RgbImage theirs = imagemagick(source, folder / (stem + "-imagemagick.png"));
        const double theirs_stored = psnr(scaled, theirs);
        const double theirs_shown = psnr(scaled, at_six_bits(theirs));
        std::printf("%-10s %-10s %7.2f %11.2f %13.2f %13.2f\n", photo.name.c_str(),
                    (std::to_string(size.width) + "x" + std::to_string(size.height)).c_str(), ours, plain,
                    theirs_stored, theirs_shown);
      }
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "picture_quality: %s\n", failure.what());
    if (!keep) fs::remove_all(folder);
    return 1;
  }
  if (!keep) fs::remove_all(folder);
  return 0;
}
