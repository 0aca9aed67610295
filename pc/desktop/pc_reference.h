// The PC's own keys and its settings, each described once: --help and the
// README's two tables show the short forms, and the build turns the full
// ones into the manual pages' KEYS OF THE PC and ENVIRONMENT entries
// (pc_reference_tool.cpp).
//
// The texts are written in a small markup that each of those renders:
//   `text`     something typed or named as it stands (a key, a setting, a
//              file): bold in a manual page, code in the README
//   *text*     a placeholder, in italics in a manual page, alone (*N*-th)
//              or in a `...` (`*DIR*/frame-000001.png`)
//   `name`(1)  another manual page: its section is for the pages only
//   {program}  the program's name
//   "text"     a quotation, with the page's own quote marks
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pc {

struct PcKey {
  std::string_view keys;     // the keys, as a label: "`Ctrl+C`, `Ctrl+Break`"
  std::string_view brief;    // for --help and the README, plain text; a line break continues it
  std::string_view meaning;  // the whole of it, in sentences
};

struct PcSetting {
  std::string_view syntax;   // the assignment, a `...` without its quotes: "VGA_FRAMES=*N*"
  std::string_view brief;
  std::string_view meaning;
};

std::span<const PcKey> pc_keys();
std::span<const PcSetting> pc_settings();

// The ways the markup is rendered.
enum class Markup { plain, roff, markdown };
std::string render(std::string_view text, Markup markup, std::string_view program);

}  // namespace pc
