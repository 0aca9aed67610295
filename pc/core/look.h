// How the window and the page show the frame: a look is only how it is
// shown; screenshots, captures and recordings are the frame either way.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pc {

enum class Look {
  sharp,  // as large as the view allows, each pixel's edges kept hard (the default)
  pixel,  // whole-number blow-ups only: every pixel the same size, square-edged
  crt,    // the PC's monitor: the 400-line double scan, its glow, the 4:3 shape
};

// "sharp", "pixel", "crt": the setting's words, in Look's order.
inline constexpr std::array<const char*, 3> kLookNames = {"sharp", "pixel", "crt"};
const char* look_name(Look look);
std::optional<Look> look_named(std::string_view name);
// The next in the cycle of the look key: sharp, pixel, crt, sharp, ...
Look next_look(Look look);

}  // namespace pc
