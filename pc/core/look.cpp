#include "pc/core/look.h"

#include <array>

namespace pc {

namespace {

constexpr std::array<const char*, 3> kNames = {"sharp", "pixel", "crt"};

}  // namespace

const char* look_name(Look look) { return kNames[static_cast<std::size_t>(look)]; }

std::optional<Look> look_named(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<Look>(i);
  }
  return std::nullopt;
}

Look next_look(Look look) { return static_cast<Look>((static_cast<std::size_t>(look) + 1) % kNames.size()); }

}  // namespace pc
