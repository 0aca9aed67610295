/*
 * Picks a key from its position first and the held modifiers second; modifiers that do not fit
 * break out of the switch and give nullopt, as an unlisted position does.
 */
#include "display/core/pc_keys.h"

#include "display/core/hid_usages.h"

namespace pc {

std::optional<PcKey> pc_key(int usage, KeyModifiers mods) {
  switch (usage) {
    case hid::kF11: return PcKey::fullscreen;
    case hid::kReturn:
    case hid::kKeypadEnter:
      if (mods.alt && !mods.ctrl) return PcKey::fullscreen;
      break;
    case hid::kPause:
      if (!mods.ctrl) return PcKey::pause;
      break;
    case hid::kF5:
      if (mods.ctrl) return mods.alt ? PcKey::capture : PcKey::screenshot;
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace pc
