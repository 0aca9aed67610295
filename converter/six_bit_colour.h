// The display's 6-bit colour components against the 8-bit ones of files
// and photos; the converter, its tests and its quality report share them.
#pragma once

#include <cstdint>

#include "pc/core/colour_table.h"
#include "formats/indexed_picture.h"

namespace pictures {

// The colour a 6-bit component shows as on the emulated display.
inline std::uint8_t widen6(std::uint8_t v) { return pc::expand6to8(v); }
// The nearest 6-bit component to an 8-bit one.
inline std::uint8_t narrow8(std::uint8_t v) { return static_cast<std::uint8_t>((v * 63 + 127) / 255); }
// An 8-bit component as the display shows it once narrowed to 6 bits.
inline std::uint8_t shown8(std::uint8_t v) { return widen6(narrow8(v)); }
// The same, component by component.
inline Rgb widen6(const Rgb& colour) { return {widen6(colour.r), widen6(colour.g), widen6(colour.b)}; }
inline Rgb narrow8(const Rgb& colour) { return {narrow8(colour.r), narrow8(colour.g), narrow8(colour.b)}; }
inline Rgb shown8(const Rgb& colour) { return widen6(narrow8(colour)); }

}  // namespace pictures
