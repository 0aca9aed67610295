// Where a file keeps its recipe (recipe_text.h): a PNG's (and an APNG's)
// text chunk under kRecipeKey, a GIF's comment, a video's "comment"
// metadata; or the file is a recipe's text itself.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "pc/core/failure.h"

namespace pc {

// A recipe found, but damaged on its way (a text chunk's CRC is wrong).
struct DamagedRecipe : Failure {
  using Failure::Failure;
};

// The recipe text the file at `path` carries, unchecked; none when it
// carries none (a photo, a file of another's). Throws DamagedRecipe, or
// Failure ("PATH: why") when the file cannot be read as what it begins as.
std::optional<std::string> recipe_text_in(const std::string& path);

// Puts a text chunk holding `text` under kRecipeKey in place of the IEND
// chunk that ends the PNG written to `file`, and IEND after it; false when
// a write failed.
bool add_recipe_before_png_end(std::FILE* file, const std::string& text);

}  // namespace pc
