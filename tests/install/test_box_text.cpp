// A failure's line laid out for the message box: every line within the
// width, nothing lost, a path broken after a '/'.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "launcher/box_text.h"

namespace {

// Lays out sample texts with launcher::box_text and holds each result against the exact lines
// wanted and a limit of 60, which longest_line measures in characters, not bytes.
std::size_t longest_line(const std::string& text) {
  std::istringstream lines(text);
  std::size_t longest = 0;
  for (std::string line; std::getline(lines, line);) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, which the mask turns into 0x80; skipping
    // them counts é (C3 A9) once.
    for (const unsigned char c : line) characters += (c & 0xC0) != 0x80;
    longest = std::max(longest, characters);
  }
  return longest;
}

TEST(BoxText, LinesFitTheWidthAndKeepEveryWord) {
  const std::string path = "/home/user/Pictures/holidays/2026/été à la mer/very long folder name indeed/"
                           "IMG_20260801_123456_with_a_name_longer_than_any_box.heic";
  const struct {
    std::string text, want;
  } cases[] = {
      {"short line", "short line"},
      {"mode13: " + path + ": not a picture we read",
       "mode13: /home/user/Pictures/holidays/2026/été à la mer/very\n"
       "long folder name\n"
       "indeed/\n"
       "IMG_20260801_123456_with_a_name_longer_than_any_box.heic:\n"
       "not a picture we read"},
      {std::string(130, 'x'), std::string(60, 'x') + "\n" + std::string(60, 'x') + "\n" + std::string(10, 'x')},
      {"two\nlines", "two\nlines"},
  };
  for (const auto& c : cases) {
    const std::string laid_out = launcher::box_text(c.text);
    EXPECT_EQ(laid_out, c.want);
    // The line ending in "very" shows why bytes will not do: it has 59 characters but 62 bytes.
    EXPECT_LE(longest_line(laid_out), 60u);
  }
}

}  // namespace
