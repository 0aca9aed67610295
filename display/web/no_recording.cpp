// A web page has no folder to record frames into.
#include "png_file.h"

namespace pc {

bool write_indexed_png(const std::string&, const std::uint8_t*, int, int, const std::array<Rgb8, 256>&,
                       std::string& error) {
  error = "recording frames is not available in a web page";
  return false;
}

}  // namespace pc
