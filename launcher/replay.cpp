/*
 * Decides whether a file is replayed or taken as a photo, and readies the replay. replay_of gives
 * a Replay, gives nothing for a photo, or throws with the file's name and the reason;
 * prepare_replay then takes that Replay, writes its picture and sets the environment.
 */
#include "launcher/replay.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "os/printable_line.h"
#include "pc/core/failure.h"
#include "pc/files/recipe_files.h"
#include "pc/files/recipe_text.h"

namespace launcher {

namespace {

namespace fs = std::filesystem;

// Formats no photo comes in from us: such a file without a recipe is a
// capture whose recipe was lost, not a photo.
bool only_captures_come_in(const std::string& file) {
  // Only the last ending counts, in either case of letters: `a.png.MP4` gives `.mp4`, while a file
  // named just `.mp4` has no extension and so is not one of these.
  std::string ending = fs::path(file).extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".apng" || ending == ".mp4" || ending == ".webm";
}

[[noreturn]] void refuse(const std::string& file, const std::string& why) {
  throw std::runtime_error(os::printable_line(file) + ": " + why);
}

}  // namespace

std::optional<Replay> replay_of(const std::string& file, const std::string& found, const Program* named) {
  std::optional<std::string> text;
  try {
    text = pc::recipe_text_in(found);
  } catch (const pc::DamagedRecipe& damaged) {
    const std::string why = damaged.what();
    // Skips as many characters as `found` has, plus two, since refuse() puts `file` in front
    // instead: with a `found` of 8 characters the reason starts at index 10. The min keeps substr
    // from throwing on a shorter message.
    refuse(file, why.substr(std::min(why.size(), found.size() + 2)));
  } catch (const pc::Failure& failure) {
    const std::string why = failure.what();
    // A file we cannot read as one of ours is the converter's to judge.
    if (!only_captures_come_in(file)) return std::nullopt;
    refuse(file, why.substr(std::min(why.size(), found.size() + 2)));
  }
  if (!text) {
    if (only_captures_come_in(file)) refuse(file, "carries no recipe (not one of mode13's captures, or its recipe was taken out)");
    return std::nullopt;
  }
  Replay replay;
  try {
    replay.recipe = pc::parse_recipe(*text);
  } catch (const pc::Failure& failure) {
    refuse(file, std::string("its recipe is damaged: ") + failure.what());
  }
  replay.program = find_program(replay.recipe.program);
  if (!replay.program) refuse(file, "a recipe of " + replay.recipe.program + ", a program mode13 does not have");
  // Comes after the checks above, so a damaged recipe, or one of an unknown program, is refused
  // even when another program is named.
  if (named && named != replay.program) return std::nullopt;
  const pc::RecipePicture* picture = replay.recipe.picture.get();
  if (picture && picture->file != replay.program->picture) {
    refuse(file, "its recipe's picture is " + picture->file + ", but " + replay.program->name + " reads " +
                     replay.program->picture);
  }
  replay.file = fs::absolute(found).string();
  return replay;
}

void prepare_replay(const Replay& replay, const fs::path& folder) {
  if (const pc::RecipePicture* picture = replay.recipe.picture.get()) {
    const fs::path path = folder / picture->file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(picture->bytes.data()), static_cast<std::streamsize>(picture->bytes.size()));
    // Closed before the test below: the last buffered bytes are written here, so a full disk may
    // show only now.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  // The title names the photo as the recipe does; the keys are the recipe's.
  unsetenv("VGA_PICTURE_NAME");
  if (setenv("VGA_REPLAY", replay.file.c_str(), 1) != 0) throw std::runtime_error("cannot set VGA_REPLAY");
}

}  // namespace launcher
