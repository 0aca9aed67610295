// Prints, as JSON, what the converter refuses a file for before it decodes
// it: the most bytes and pixels it takes and the lines it says so with
// ("{width}" and "{height}" stand for the sides). The web build puts it in
// the page, which refuses such a file before the browser reads or decodes
// it, in the same words.
#include <cstdio>
#include <string>

#include "converter/readers/bounded_read.h"
#include "converter/readers/decoded_photo.h"
#include "converter/readers/photo_limits.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

int main() {
  using namespace readers;
  std::printf("{\"mostFileBytes\": %zu, \"mostPixels\": %lld,\n \"holdsMoreThan\": %s,\n \"emptyFile\": %s,\n"
              " \"tooManyPixels\": %s}\n",
              kMostFileBytes, static_cast<long long>(kMostPixels), quoted(holds_more_than(kMostFileBytes)).c_str(),
              quoted(kEmptyFile).c_str(), quoted(too_many_pixels("{width}", "{height}")).c_str());
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
