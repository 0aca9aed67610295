// A colour as three bytes, red, green, blue: the colour table as the
// screen shows it (8 bits a component), a picture file's palette entry, a
// photo's pixel. It sits here, on the PC's lowest floor, because the PC's
// outputs show 8-bit colours and every floor above shares them.
#pragma once

#include <compare>
#include <cstdint>

namespace pc {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  // Ordered too, so that colours can be counted in a map.
  auto operator<=>(const Rgb&) const = default;
};

}  // namespace pc
