// What makes a file's frames again: the program, its picture, the keys
// that reached it and the settings that change what is shown. The PC is
// deterministic, so the same program on the same picture given the same
// keys at the same moments shows the same frames; every screenshot,
// capture and recording carries its recipe (pc/files/recipe_text.h for its
// written form), and a run can start from one (VGA_REPLAY).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/core/input_log.h"

namespace pc {

// The program's picture file, as it was when the machine was switched on.
struct RecipePicture {
  std::string file;                  // the name the program reads: "Q'Varen.Cel"
  std::vector<std::uint8_t> bytes;   // the whole file
  std::string packed;                // the bytes as the written recipe holds them, made once
};

struct Recipe {
  std::string program;                          // "rotate"
  std::shared_ptr<const RecipePicture> picture; // none: the program found no picture
  std::string key_script;                       // VGA_KEYS, as given
  std::vector<std::string> settings;            // NAME=VALUE of the settings kept (kept_settings)
  std::vector<LoggedKeys> keys;                 // the keys typed, in moment order
  // The frame the file starts at, counted from the program's start; 0
  // while unknown: the first frame the file is shown.
  long start = 0;
  // A still (a screenshot, a recorded frame): a replay in a window holds
  // its moment paused.
  bool paused = false;
};

// The most key lines a recipe holds (hours of typing): a run that typed
// more tells its outputs no recipe, rather than one that cannot be read.
inline constexpr std::size_t kMostRecipeKeys = 100000;

// A recipe as the outputs are told it: shared, never copied for each.
using SharedRecipe = std::shared_ptr<const Recipe>;

// The settings a recipe keeps: those that change what a window or a file
// shows of the frames (the frames themselves depend only on the program,
// its picture and its keys).
inline constexpr const char* kept_settings[] = {"VGA_ASPECT", "VGA_CAPTURE_SIZE", "VGA_LOOK", "VGA_PICTURE_NAME"};

// The recipe of a file that starts at frame `first` (a recorder's first, when
// `recipe` leaves it open).
inline Recipe starting_at(Recipe recipe, long first, bool still = false) {
  if (recipe.start == 0) recipe.start = first;
  recipe.paused = still;
  return recipe;
}

}  // namespace pc
