// The PC's speed, in steps of two from 1/8 to 8 times its own pace, as an
// emulator's slower and faster keys go. A step of 0 is the PC's own pace;
// only the pace changes, never the frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

inline constexpr int kSlowestSpeed = -3;  // 1/8
inline constexpr int kFastestSpeed = 3;   // 8

// 2 to the power of `step`.
double speed_factor(int step);
// "1/8", ..., "1/2", "1", "2", ..., "8": the setting's words.
std::string speed_name(int step);
// The step a setting's word names: those words, or the same as a decimal
// ("0.25", "2.0"); nothing for any other speed.
std::optional<int> speed_named(std::string_view name);

}  // namespace pc
