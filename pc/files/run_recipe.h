// The recipe a run starts with (pc/core/recipe.h), before any key: the
// program, its key script, the kept settings the environment gives, and the
// program's picture as it is in the current folder now. The desktop's runs
// and the page's make it alike, so that their files replay alike.
#pragma once

#include "pc/core/recipe.h"
#include "pc/core/settings.h"
#include "pc/pc.h"

namespace pc {

// When the picture is packed for the written recipe: once, now (a desktop
// run, whose files are written on the side), or as each file is written
// (a page, whose writers arrive after its first frame).
enum class PicturePacking { now, when_written };

// Throws Failure when the picture cannot go in a recipe (too large,
// unreadable); a program without one has none.
Recipe run_recipe(const Program& program, const Settings& settings, const Environment& env, PicturePacking packing);

}  // namespace pc
