// The keys the PC keeps for itself, and the ones it leaves to the program.
#include <gtest/gtest.h>

#include "display/core/hid_usages.h"
#include "display/core/pc_keys.h"

namespace {

using pc::PcKey;

// Each row pairs a scancode and its modifiers with the key the PC takes, or nullopt when the press
// is left to the program. Rows for one scancode differ only in modifiers, because an extra one can
// change the answer: Alt-Return is taken but Ctrl-Alt-Return is not, while adding Alt to Ctrl-F5
// turns a screenshot into a capture.
TEST(PcKeys, OnlyTheirOwnCombinationsAreTaken) {
  struct Case {
    int scancode;
    bool ctrl, alt;
    std::optional<PcKey> expected;
  };
  const Case cases[] = {
      {pc::hid::kF11, false, false, PcKey::fullscreen},
      {pc::hid::kReturn, false, true, PcKey::fullscreen},
      {pc::hid::kKeypadEnter, false, true, PcKey::fullscreen},
      {pc::hid::kReturn, false, false, std::nullopt},
      {pc::hid::kReturn, true, true, std::nullopt},
      {pc::hid::kPause, false, false, PcKey::pause},
      {pc::hid::kPause, false, true, PcKey::pause},
      {pc::hid::kPause, true, false, std::nullopt},  // Ctrl-Break stays a break
      {pc::hid::kF5, true, false, PcKey::screenshot},
      {pc::hid::kF5, true, true, PcKey::capture},
      {pc::hid::kF5, false, false, std::nullopt},
      {pc::hid::kF5, false, true, std::nullopt},
      {pc::hid::kF10, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::pc_key(c.scancode, {c.ctrl, c.alt, false}), c.expected)
        << "scancode " << c.scancode << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "");
  }
}

}  // namespace
