/*
 * Picks the emulator's own action for a physical key and its modifiers; an empty result means the
 * key has none.
 */
#include "pc_keys.h"

#include <SDL_scancode.h>

namespace pc {

std::optional<PcKey> pc_key(int sdl_scancode, KeyModifiers mods) {
  switch (sdl_scancode) {
    case SDL_SCANCODE_F11: return PcKey::fullscreen;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (mods.alt && !mods.ctrl) return PcKey::fullscreen;
      break;
    case SDL_SCANCODE_PAUSE:
      // Ctrl+Pause is left out because is_break_key takes it as a break.
      if (!mods.ctrl) return PcKey::pause;
      break;
    case SDL_SCANCODE_F5:
      if (mods.ctrl) return mods.alt ? PcKey::capture : PcKey::screenshot;
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace pc
