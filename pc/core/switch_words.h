// The words an on / off setting takes: those people type for true and
// false anywhere else.
#pragma once

#include <optional>
#include <string_view>

namespace pc {

inline constexpr const char* kSwitchWords = "1, yes, true, on or 0, no, false, off";

// true or false for one of kSwitchWords (any case); nullopt for any other.
inline std::optional<bool> switch_value(std::string_view word) {
  const auto is = [&](std::string_view wanted) {
    if (word.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
      if (c != wanted[i]) return false;
    }
    return true;
  };
  for (std::string_view yes : {"1", "yes", "true", "on"}) {
    if (is(yes)) return true;
  }
  for (std::string_view no : {"0", "no", "false", "off"}) {
    if (is(no)) return false;
  }
  return std::nullopt;
}

}  // namespace pc
