// A failure's line laid out for a message box, whose width follows its
// longest line: SDL's box does not wrap, so a long path would push the
// reason and the OK button off the screen.
#pragma once

#include <cstddef>
#include <string>

namespace launcher {

// `text` in lines of at most `columns` characters (of UTF-8 text), broken
// at spaces, and a word longer than that (a path) after a '/' where it can
// be, else anywhere. Line breaks already there stay.
std::string box_text(const std::string& text, std::size_t columns = 60);

}  // namespace launcher
