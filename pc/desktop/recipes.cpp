/*
 * Connects a run with recipes in both directions: it loads the one a replay asks for, lays that
 * recipe's keys and settings over the environment, and builds the recipe of the run itself. In a
 * replay a picture that differs or cannot be read stops the run, while in an ordinary run an
 * unreadable one just means no recipe.
 */
#include "pc/desktop/recipes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/core/failure.h"
#include "pc/files/recipe_files.h"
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

std::optional<Recipe> asked_replay(const Program& program, const Environment& env) {
  const char* file = env("VGA_REPLAY");
  // Set but empty counts as not set, here as for the settings below.
  if (!file || !*file) return std::nullopt;
  const std::string path = file;
  std::optional<std::string> text;
  try {
    text = recipe_text_in(path);
  } catch (const Failure& failure) {
    throw Failure(std::string("VGA_REPLAY: ") + failure.what());
  }
  if (!text) throw Failure("VGA_REPLAY: " + path + ": carries no recipe");
  Recipe recipe;
  try {
    recipe = parse_recipe(*text);
  } catch (const Failure& failure) {
    throw Failure("VGA_REPLAY: " + path + ": its recipe is damaged: " + failure.what());
  }
  if (recipe.program != program.name) {
    throw Failure("VGA_REPLAY: " + path + ": a recipe of " + recipe.program + ", not of " + program.name);
  }
  return recipe;
}

Environment replay_environment(const Environment& env, const Recipe& replay) {
  // The closure copies both arguments, so it may outlive them. The pointers it returns for recipe
  // values lead into its own copy and last no longer than that.
  return [env, replay](const char* name) -> const char* {
    const std::string_view asked = name;
    // The recipe's keys win even over a VGA_KEYS the user has set; other settings give way to the
    // user's.
    if (asked == "VGA_KEYS") return replay.key_script.c_str();
    const char* own = env(name);
    if (own && *own) return own;
    for (const std::string& setting : replay.settings) {
      // The "=" must follow the name directly, so a longer name with the same beginning does not
      // match. For VGA_LOOK, "VGA_LOOK=crt" has it at index 8, and the value starts at 9.
      if (setting.size() > asked.size() && setting.compare(0, asked.size(), asked) == 0 && setting[asked.size()] == '=') {
        return setting.c_str() + asked.size() + 1;
      }
    }
    return own;
  };
}

std::optional<Recipe> recipe_of_run(const Program& program, const Settings& settings, const Environment& env,
                                    const std::optional<Recipe>& replay) {
  Recipe recipe;
  recipe.program = program.name;
  recipe.key_script = settings.key_script;
  for (const char* name : kept_settings) {
    const char* value = env(name);
    if (value && *value) recipe.settings.push_back(std::string(name) + "=" + value);
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    if (program.picture) bytes = picture_bytes(program.picture);
  } catch (const Failure&) {
    if (replay) throw;
    return std::nullopt;  // files without a recipe: the run goes on
  }
  if (replay) {
    // A recipe with a picture needs the same bytes under the same file name; one without needs no
    // picture here either.
    const bool same = replay->picture ? bytes && *bytes == replay->picture->bytes && replay->picture->file == program.picture
                                      : !bytes;
    if (!same) throw Failure("VGA_REPLAY: " + settings.replay + ": the picture here is not the one its recipe holds");
  }
  if (bytes) {
    auto picture = std::make_shared<RecipePicture>();
    picture->file = program.picture;
    // Packed before the next line moves the bytes away.
    picture->packed = pack_picture(*bytes);
    picture->bytes = std::move(*bytes);
    recipe.picture = std::move(picture);
  }
  return recipe;
}

}  // namespace pc
