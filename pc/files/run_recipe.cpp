/*
 * Gathers a run's starting recipe, leaving its start frame, pause and logged keys as a new Recipe
 * has them. A picture that is absent is simply left out, while one too large or unreadable throws,
 * so no partial recipe is returned.
 */
#include "pc/files/run_recipe.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "os/c_handle.h"
#include "pc/core/failure.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

void close_file(std::FILE* file) { std::fclose(file); }

// The picture file as the program will read it; none when there is none.
// Read through the C library, which the page's module carries anyway.
std::optional<std::vector<std::uint8_t>> picture_bytes(const char* name) {
  struct stat status {};
  if (::stat(name, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<std::uintmax_t>(status.st_size) > kLargestRecipePicture) {
    throw Failure("the picture is too large for a recipe");
  }
  const os::CHandle<std::FILE, close_file> in(std::fopen(name, "rb"));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  // A file that shrank since stat gives a short read and fails; an empty one passes with 0 of 0
  // bytes.
  if (!in || std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) {
    throw Failure(std::string(name) + ": cannot be read for the recipe");
  }
  return bytes;
}

}  // namespace

Recipe run_recipe(const Program& program, const Settings& settings, const Environment& env, PicturePacking packing) {
  Recipe recipe;
  recipe.program = program.name;
  recipe.key_script = settings.key_script;
  for (const char* name : kept_settings) {
    const char* value = env(name);
    // A variable set to nothing counts as unset.
    if (value && *value) recipe.settings.push_back(std::string(name) + "=" + value);
  }
  if (!program.picture) return recipe;
  if (auto bytes = picture_bytes(program.picture)) {
    auto picture = std::make_shared<RecipePicture>();
    picture->file = program.picture;
    // Packing has to come before the move below, which takes the bytes away.
    if (packing == PicturePacking::now) picture->packed = pack_picture(*bytes);
    picture->bytes = std::move(*bytes);
    recipe.picture = std::move(picture);
  }
  return recipe;
}

}  // namespace pc
