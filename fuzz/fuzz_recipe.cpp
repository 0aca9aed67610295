// The recipes our files carry, as `mode13 FILE` reads them: an input that
// begins as a PNG or a GIF is a file whose recipe is looked for (the chunk
// walk, the records skipped undecoded), anything else a recipe's text. A
// refusal is one line; a recipe read is written again and reads back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/scratch_file.h"
#include "pc/files/recipe_files.h"
#include "pc/files/recipe_text.h"

namespace {

void check_one_line(const pc::Failure& refused) {
  const std::string said = refused.what();
  if (said.empty() || said.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<std::string> text(std::in_place, reinterpret_cast<const char*>(data), size);
  const bool png = size >= 4 && std::memcmp(data, "\x89PNG", 4) == 0;
  if (png || (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)) {
    static const fuzz::ScratchFile png_file(".png");
    static const fuzz::ScratchFile gif_file(".gif");
    const fuzz::ScratchFile& file = png ? png_file : gif_file;
    file.write(data, size);
    try {
      text = pc::recipe_text_in(file.path());
    } catch (const pc::Failure& refused) {
      check_one_line(refused);
      return 0;
    }
    if (!text) return 0;
  }
  std::string written;
  try {
    written = pc::recipe_text(pc::parse_recipe(*text));
  } catch (const pc::Failure& refused) {
    check_one_line(refused);
    return 0;
  }
  // What we write we read, and write again the same.
  if (pc::recipe_text(pc::parse_recipe(written)) != written) std::abort();
  return 0;
}
