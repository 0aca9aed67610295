// The PC's own keys, its settings and its exit statuses, each described
// once: --help and the README's two tables show the short forms, and the
// build turns the full ones into the manual pages' KEYS OF THE PC,
// ENVIRONMENT and EXIT STATUS entries (generators/pc_reference_tool.cpp).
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

// How a program on the PC ends, for its caller.
struct PcStatus {
  std::string_view status;   // "0"
  std::string_view brief;    // --help's line; empty where an entry before it says it too
  std::string_view meaning;  // the manual page's; {failure} is where a program's own failure goes
  std::string_view word;     // a few words, for a list in one sentence: "a failure"
};

std::span<const PcKey> pc_keys();
std::span<const PcSetting> pc_settings();
std::span<const PcStatus> pc_statuses();
// The statuses as a list in one sentence: "0 ended, 1 a failure, ...".
std::string status_words();

// The ways the markup is rendered.
enum class Markup { plain, roff, markdown };
std::string render(std::string_view text, Markup markup, std::string_view program);

}  // namespace pc
