// A recipe (pc/core/recipe.h) written as text, as the files carry it: a PNG
// text chunk, a GIF comment, a video's metadata. Lines of printable ASCII:
//
//   mode13 recipe 1               what it is, and the version of its form
//   program rotate
//   start 40                      the frame the file starts at, from 1
//   paused yes                    only for a still
//   setting VGA_LOOK=crt          one a kept setting; bytes outside ! to ~ and % as %XX
//   picture Q'Varen.Cel 5120 B64  the file's name, its size, and its bytes
//                                 zlib-compressed, in base64
//   keys-script 3:type:q          VGA_KEYS, escaped as a setting's value
//   key 1234 01,81 -              a moment, its scan codes and console codes
//                                 in hex pairs (comma between), - for none
//   end
//
// A recipe read back is untrusted: everything is bounded and checked, and
// a fault is one line naming the line it is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/core/recipe.h"

namespace pc {

// The first line, by which a recipe is known wherever it is found.
inline constexpr std::string_view kRecipeMark = "mode13 recipe 1\n";
// The name it goes by in a file's metadata: a PNG text chunk's keyword, a
// video's metadata key.
inline constexpr const char* kRecipeKey = "mode13-recipe";

// The bounds a recipe is read within: a picture larger than any the
// converter makes, keys for hours of typing.
inline constexpr std::size_t kLargestRecipePicture = std::size_t{8} << 20;
inline constexpr std::size_t kLargestRecipe = std::size_t{16} << 20;
inline constexpr long kLatestRecipeFrame = 1L << 31;

// The alphabet of the picture's base64, written and read.
inline constexpr char kRecipeBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The picture's bytes as the written form holds them (zlib, base64); a
// picture above kLargestRecipePicture is none: Failure.
std::string pack_picture(const std::vector<std::uint8_t>& bytes);

// The text of `recipe`; its start must be known (1 or more).
std::string recipe_text(const Recipe& recipe);

// Reads a recipe's text. Throws Failure, one line: "recipe line N: WHY".
Recipe parse_recipe(std::string_view text);

}  // namespace pc
