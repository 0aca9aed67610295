// The markup of the PC's keys and settings, as each reader gets it, and the
// table itself written in it without a fault.
#include "pc/desktop/pc_reference.h"

#include <gtest/gtest.h>

#include <string>

namespace pc {
namespace {

// Each row gives a source text, the reader's markup and the exact string render must return, so a
// changed escape or space fails the row.
TEST(PcReference, EachMarkupIsRenderedAsItsReaderWritesIt) {
  struct Case {
    const char* text;
    Markup markup;
    const char* rendered;
  };
  // In roff, a placeholder returns to the font around it: *DIR* inside a quoted name goes back to
  // \fB, *N* in running text to \fR. A sentence's end breaks the line only before a capital or a
  // quoted name, and a line that begins with a dot gets \& in front, since roff would take it for
  // a request.
  const Case cases[] = {
      {"`VGA_FRAMES=*N*`", Markup::roff, "\\%\\fBVGA_FRAMES=\\fIN\\fR"},
      {"`VGA_FRAMES=*N*`", Markup::markdown, "`VGA_FRAMES=N`"},
      {"`VGA_FRAMES=*N*`", Markup::plain, "VGA_FRAMES=N"},
      {"`*DIR*/a.png` the *N*-th", Markup::roff, "\\%\\fB\\fIDIR\\fB/a.png\\fR the \\fIN\\fR\\-th"},
      {"see `mode13`(6).", Markup::roff, "see \\%\\fBmode13\\fR(6)."},
      {"see `mode13`(6).", Markup::markdown, "see `mode13`."},
      {"see `mode13`(6).", Markup::plain, "see mode13."},
      {"`a|b` or c|d", Markup::markdown, "`a\\|b` or c\\|d"},
      {"`a|b` or c|d", Markup::plain, "a|b or c|d"},
      {"320 x 200, 20 %, 70 Hz, 64 MB; a x b", Markup::roff,
       "320\\~\\(mu\\~200, 20\\~%, 70\\~Hz, 64\\~MB; a x b"},
      {"\"(a)\" and \"b\" in ~/x\\y", Markup::roff, "\\(lq(a)\\(rq and \\(lqb\\(rq in \\(ti/x\\ey"},
      {"One. Two, 1, 3, ... and. three. `Four`", Markup::roff, "One.\nTwo, 1, 3, ... and. three.\n\\%\\fBFour\\fR"},
      {"... more", Markup::roff, "\\&... more"},
      {"(`a-b`(1)) `c`-`d`", Markup::roff, "\\%(\\fBa\\-b\\fR(1)) \\%\\fBc\\fR\\-\\fBd\\fR"},
      {"{program}-0001.png", Markup::plain, "torvex-0001.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The third argument replaces {program}, as the last row shows.
    EXPECT_EQ(render(c.text, c.markup, "torvex"), c.rendered);
  }
}

// Every text of the table closes what it opens: no quote, placeholder or
// name left open to run on into the next.
TEST(PcReference, TheTablesTextsCloseTheirMarkup) {
  // Serves both tables: the label is a key's names or a setting's syntax.
  const auto check = [](std::string_view label, std::string_view brief, std::string_view meaning) {
    SCOPED_TRACE(std::string(label));
    EXPECT_FALSE(brief.empty());
    EXPECT_FALSE(meaning.empty());
    // Each text is rendered alone, so a mark left open in one cannot be closed by the next.
    for (std::string_view text : {label, brief, meaning}) {
      const std::string plain = render(text, Markup::plain, "rotate");
      // Plain output drops the marks it understands, so one still there was not paired.
      EXPECT_EQ(plain.find_first_of("`*{}"), std::string::npos) << plain;
      const std::string roff = render(text, Markup::roff, "rotate");
      size_t opened = 0, closed = 0;
      // The ++at steps past the match just found; without it find would return the same place for
      // ever.
      for (size_t at = 0; (at = roff.find("\\(lq", at)) != std::string::npos; ++at) ++opened;
      for (size_t at = 0; (at = roff.find("\\(rq", at)) != std::string::npos; ++at) ++closed;
      EXPECT_EQ(opened, closed) << roff;
    }
  };
  for (const PcKey& key : pc_keys()) check(key.keys, key.brief, key.meaning);
  for (const PcSetting& setting : pc_settings()) check(setting.syntax, setting.brief, setting.meaning);
}

}  // namespace
}  // namespace pc
