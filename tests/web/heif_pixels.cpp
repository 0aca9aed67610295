// heif_pixels PHOTO OUT: what mode13-picture's HEIF reader makes of a HEIC
// or AVIF, for the page's decoder to be compared with: "WIDTHxHEIGHT" and a
// line end, then the RGBA; or "problem: " and the reader's one line.
// heif_decoder_check.js writes the same of the page's decoder.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "os/command_line.h"
#include "converter/readers/format_readers.h"
#include "formats/file_bytes.h"

namespace {

constexpr const char* kUsage = "usage: heif_pixels PHOTO OUT\n";

std::vector<std::uint8_t> result(const std::vector<std::uint8_t>& file) {
  std::string head;
  readers::DecodedPhoto photo;
  try {
    photo = readers::read_heif(file);
    head = std::to_string(photo.width) + "x" + std::to_string(photo.height) + "\n";
  } catch (const readers::PhotoError& problem) {
    head = std::string("problem: ") + problem.what() + "\n";
  }
  std::vector<std::uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), photo.rgba.begin(), photo.rgba.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (os::answered_help(argc, argv, kUsage,
                           "Writes what mode13-picture's HEIF reader makes of PHOTO into OUT, for the\n"
                           "page's HEIC and AVIF decoder to be compared with.\n"
                           "Status: 0 written, 1 PHOTO not read or OUT not written, 2 wrong arguments.\n")) {
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    pictures::save_file(argv[2], result(pictures::load_file(argv[1])));
    return 0;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "heif_pixels: %s\n", problem.what());
  }
  return 1;
}
