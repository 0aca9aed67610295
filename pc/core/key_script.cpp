/*
 * Turns a key script into items in one pass: the text is cut at commas, each piece at colons, and
 * the number is checked before the action and key. The helpers append to the item being built, so
 * the order of their calls is the order of its bytes. The first malformed piece throws, and no
 * items are returned.
 */
#include "pc/core/key_script.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "pc/core/failure.h"
#include "pc/core/scancodes.h"
#include "pc/core/text.h"

namespace pc {

namespace {

// Keeps empty parts, so an empty script still gives one piece, which is refused for its field
// count, as is the piece after a trailing comma. The parts are views into `text`, which must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

void press(ScriptItem& item, std::uint8_t scan, const std::vector<std::uint8_t>& console) {
  item.scan_codes.push_back(scan);
  item.console_codes.insert(item.console_codes.end(), console.begin(), console.end());
}

void release(ScriptItem& item, std::uint8_t scan) { item.scan_codes.push_back(scan | 0x80); }

// Types a text of letters and digits; false when it holds anything else.
bool type_text(ScriptItem& item, std::string_view text) {
  // The scan code comes from the lower-case letter but the console code from `c` itself, so 'A'
  // sends the A key's make and break codes with 41h. Keys before a bad character are already in
  // the item when this returns false; the caller then throws, which discards them.
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    const char name[2] = {lower_case(c), 0};
    const auto scan = set1_code_for_name(name);
    if (!scan) return false;
    press(item, *scan, {static_cast<std::uint8_t>(c)});
    release(item, *scan);
  }
  return true;
}

[[noreturn]] void refuse(std::string_view item, const std::string& why) {
  throw Failure("VGA_KEYS: item '" + std::string(item) + "': " + why);
}

}  // namespace

std::vector<ScriptItem> parse_key_script(std::string_view script) {
  std::vector<ScriptItem> items;
  for (std::string_view text : split(script, ',')) {
    const auto fields = split(text, ':');
    if (fields.size() != 3) refuse(text, "expected N:ACTION:KEY");
    ScriptItem item;
    const auto [ptr, ec] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), item.look);
    // from_chars stops at the first non-digit without an error, so "3x" is caught only by `ptr`
    // falling short of the field's end; a number too big for a long sets `ec`.
    if (ec != std::errc() || ptr != fields[0].data() + fields[0].size() || fields[0].empty() || item.look < 1) {
      refuse(text, "N must be a whole number, 1 or more");
    }
    const std::string_view action = fields[1];
    const std::string_view key = fields[2];
    const std::optional<std::uint8_t> scan = set1_code_for_name(key);
    if (action == "press" || action == "release") {
      if (!scan) refuse(text, "unknown key '" + std::string(key) + "'");
      if (action == "press") {
        press(item, *scan, console_codes_for_name(key));
      } else {
        release(item, *scan);
      }
    } else if (action == "type") {
      if (scan) {
        press(item, *scan, console_codes_for_name(key));
        release(item, *scan);
      } else if (key.empty() || !type_text(item, key)) {
        refuse(text, "type takes a key name or a text of letters and digits");
      }
    } else {
      refuse(text, "ACTION must be press, release or type");
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace pc
