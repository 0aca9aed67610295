#include "pc/core/key_events.h"

#include <algorithm>

#include "pc/core/cp437.h"

namespace pc {

KeyPress KeyEvents::press(int usage, bool repeat, char32_t layout_char, KeyModifiers mods, Input& input) {
  if (keeps_pc_keys_) {
    // A key is the PC's from its press on: a key the program already holds
    // stays the program's, whatever is pressed with it later.
    const bool taken = std::find(taken_.begin(), taken_.end(), usage) != taken_.end();
    if (taken && repeat) return {};  // a held key works once
    if (const auto own = repeat ? std::nullopt : pc_key(usage, mods)) {
      if (!taken) taken_.push_back(usage);
      switch (*own) {
        case PcKey::fullscreen: break;
        case PcKey::pause: input.commands.push_back(Command::toggle_pause); break;
        case PcKey::screenshot: input.commands.push_back(Command::screenshot); break;
        case PcKey::capture: input.commands.push_back(Command::toggle_capture); break;
        case PcKey::slower: input.commands.push_back(Command::slower); break;
        case PcKey::faster: input.commands.push_back(Command::faster); break;
        case PcKey::look: input.commands.push_back(Command::cycle_look); break;
        case PcKey::replay: input.commands.push_back(Command::save_replay); break;
      }
      return {own, false};
    }
  }
  // The machine takes a step only while paused, and the key itself only
  // while it runs: either way the one press does one of the two.
  if (keeps_pc_keys_ && !repeat) {
    if (const auto command = paused_command(layout_char, mods)) input.commands.push_back(*command);
  }
  if (const auto code = set1_code(usage)) input.scan_codes.push_back(*code);
  if (is_break_key(usage, layout_char, mods)) {
    input.interrupt = true;
    return {std::nullopt, true};
  }
  append_keydown_console_codes(usage, layout_char, mods, input.console_codes);
  return {};
}

void KeyEvents::release(int usage, Input& input) {
  const auto taken = std::find(taken_.begin(), taken_.end(), usage);
  if (taken != taken_.end()) {
    taken_.erase(taken);
    return;
  }
  if (const auto code = set1_code(usage)) input.scan_codes.push_back(static_cast<std::uint8_t>(*code | 0x80));
}

void KeyEvents::type(char32_t c, Input& input) {
  if (const auto code = cp437_from_unicode(c)) input.console_codes.push_back(*code);
}

}  // namespace pc
