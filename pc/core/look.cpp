/*
 * Converts looks to words and back by their position in kLookNames, whose length also sets where
 * the cycle wraps.
 */
#include "pc/core/look.h"

namespace pc {

const char* look_name(Look look) { return kLookNames[static_cast<std::size_t>(look)]; }

// The match is exact, case included; any other word gives nullopt.
std::optional<Look> look_named(std::string_view name) {
  for (std::size_t i = 0; i < kLookNames.size(); ++i) {
    if (name == kLookNames[i]) return static_cast<Look>(i);
  }
  return std::nullopt;
}

Look next_look(Look look) { return static_cast<Look>((static_cast<std::size_t>(look) + 1) % kLookNames.size()); }

}  // namespace pc
