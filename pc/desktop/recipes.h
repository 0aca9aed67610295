// The recipes of a desktop run: the one its files carry, and the one it
// runs when VGA_REPLAY names a file.
#pragma once

#include <optional>

#include "pc/core/recipe.h"
#include "pc/core/settings.h"
#include "pc/pc.h"

namespace pc {

// The recipe VGA_REPLAY names, read and checked: a recipe of `program`
// (Failure, one line, otherwise); none when the setting is not given.
std::optional<Recipe> asked_replay(const Program& program, const Environment& env);

// The environment as a run of `replay` sees it: the recipe's key script in
// place of VGA_KEYS, and its settings where the user gave none.
Environment replay_environment(const Environment& env, const Recipe& replay);

// The recipe of this run's files: the program's picture as it is in the
// current folder now, the key script and the settings kept. None when the
// picture cannot go in one (too large, unreadable). With `replay`, the
// picture must be the one it holds (Failure otherwise).
std::optional<Recipe> recipe_of_run(const Program& program, const Settings& settings, const Environment& env,
                                    const std::optional<Recipe>& replay);

}  // namespace pc
