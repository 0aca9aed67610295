#include "pc/desktop/recipes.h"

#include <string>

#include "pc/core/failure.h"
#include "pc/files/recipe_files.h"
#include "pc/files/recipe_text.h"
#include "pc/files/run_recipe.h"

namespace pc {

std::optional<Recipe> asked_replay(const Program& program, const Environment& env) {
  const char* file = env("VGA_REPLAY");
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
  return [env, replay](const char* name) -> const char* {
    const std::string_view asked = name;
    if (asked == "VGA_KEYS") return replay.key_script.c_str();
    const char* own = env(name);
    if (own && *own) return own;
    for (const std::string& setting : replay.settings) {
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
  try {
    recipe = run_recipe(program, settings, env, PicturePacking::now);
  } catch (const Failure&) {
    if (replay) throw;
    return std::nullopt;  // files without a recipe: the run goes on
  }
  if (replay) {
    const RecipePicture* here = recipe.picture.get();
    const bool same = replay->picture ? here && here->bytes == replay->picture->bytes && replay->picture->file == here->file
                                      : !here;
    if (!same) throw Failure("VGA_REPLAY: " + settings.replay + ": the picture here is not the one its recipe holds");
  }
  return recipe;
}

}  // namespace pc
