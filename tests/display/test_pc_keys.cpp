// The keys the PC keeps for itself, and the ones it leaves to the program.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include "pc_keys.h"

namespace {

using pc::PcKey;

TEST(PcKeys, OnlyTheirOwnCombinationsAreTaken) {
  struct Case {
    int scancode;
    bool ctrl, alt;
    std::optional<PcKey> expected;
  };
  const Case cases[] = {
      {SDL_SCANCODE_F11, false, false, PcKey::fullscreen},
      {SDL_SCANCODE_RETURN, false, true, PcKey::fullscreen},
      {SDL_SCANCODE_KP_ENTER, false, true, PcKey::fullscreen},
      {SDL_SCANCODE_RETURN, false, false, std::nullopt},
      {SDL_SCANCODE_RETURN, true, true, std::nullopt},
      {SDL_SCANCODE_PAUSE, false, false, PcKey::pause},
      {SDL_SCANCODE_PAUSE, false, true, PcKey::pause},
      {SDL_SCANCODE_PAUSE, true, false, std::nullopt},  // Ctrl-Break stays a break
      {SDL_SCANCODE_F5, true, false, PcKey::screenshot},
      {SDL_SCANCODE_F5, true, true, PcKey::capture},
      {SDL_SCANCODE_F5, false, false, std::nullopt},
      {SDL_SCANCODE_F5, false, true, std::nullopt},
      {SDL_SCANCODE_F10, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::pc_key(c.scancode, {c.ctrl, c.alt, false}), c.expected)
        << "scancode " << c.scancode << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "");
  }
}

}  // namespace
