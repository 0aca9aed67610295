// `mode13 FILE` with a screenshot, a capture or a recorded frame of ours:
// the file's recipe (pc/files/recipe_text.h) says which program to run, on
// which picture, from which frame, with which keys; the program runs it
// (VGA_REPLAY) in the private folder the launcher fills with that picture.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "launcher/programs.h"
#include "pc/core/recipe.h"

namespace launcher {

struct Replay {
  const Program* program = nullptr;
  pc::Recipe recipe;
  std::string file;  // as the program is to find it
};

// FILE's recipe, when it carries one: `file` is as given, `found` as the
// launcher finds it. None when FILE is a photo to convert: it carries no
// recipe, or `named` is another program than its recipe's (that program
// spins it as a photo). Throws std::runtime_error ("FILE: why") when the
// recipe is damaged, names a program we do not have, or when FILE is of a
// format only our captures come in (APNG, MP4, WebM) and carries none.
std::optional<Replay> replay_of(const std::string& file, const std::string& found, const Program* named);

// Writes the recipe's picture into `folder`, where the program reads it,
// and points the program at the recipe.
void prepare_replay(const Replay& replay, const std::filesystem::path& folder);

}  // namespace launcher
