#include "pc/files/run_recipe.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/failure.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

// The picture file as the program will read it; none when there is none.
std::optional<std::vector<std::uint8_t>> picture_bytes(const char* name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(name, error);
  if (error || size > kLargestRecipePicture) throw Failure("the picture is too large for a recipe");
  std::ifstream in(name, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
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
    if (value && *value) recipe.settings.push_back(std::string(name) + "=" + value);
  }
  if (!program.picture) return recipe;
  if (auto bytes = picture_bytes(program.picture)) {
    auto picture = std::make_shared<RecipePicture>();
    picture->file = program.picture;
    if (packing == PicturePacking::now) picture->packed = pack_picture(*bytes);
    picture->bytes = std::move(*bytes);
    recipe.picture = std::move(picture);
  }
  return recipe;
}

}  // namespace pc
