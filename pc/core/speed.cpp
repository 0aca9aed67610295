/*
 * Converts between a speed step, its factor and its written name. The functions share only the
 * step range from kSlowestSpeed to kFastestSpeed, which speed_named searches.
 */
#include "pc/core/speed.h"

#include <cmath>
#include <cstdlib>

namespace pc {

double speed_factor(int step) { return std::ldexp(1.0, step); }

std::string speed_name(int step) {
  // The shift needs a count of 0 or more, so the sign is dropped: step -3 gives 8, then "1/8".
  const std::string whole = std::to_string(1 << (step < 0 ? -step : step));
  return step < 0 ? "1/" + whole : whole;
}

std::optional<int> speed_named(std::string_view name) {
  for (int step = kSlowestSpeed; step <= kFastestSpeed; ++step) {
    if (name == speed_name(step)) return step;
  }
  // A decimal: digits and one point, nothing else.
  const std::string text(name);
  const auto point = text.find('.');
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
      (point != std::string::npos && text.find('.', point + 1) != std::string::npos) ||
      text.find_first_of("0123456789") == std::string::npos) {
    return std::nullopt;
  }
  const double value = std::strtod(text.c_str(), nullptr);
  for (int step = kSlowestSpeed; step <= kFastestSpeed; ++step) {
    // Powers of two are exact in a double, so equality is enough: "0.25" gives -2, and "0.3"
    // matches no step.
    if (value == speed_factor(step)) return step;
  }
  return std::nullopt;
}

}  // namespace pc
