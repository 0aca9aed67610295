/*
 * Splits the text at its own line breaks and wraps each piece separately, counting width in UTF-8
 * characters but cutting at byte offsets.
 */
#include "launcher/box_text.h"

#include <vector>

namespace launcher {

namespace {

// Characters, not bytes: a UTF-8 continuation byte starts none.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// The byte where `text`'s first `wanted` characters end.
std::size_t byte_after(const std::string& text, std::size_t wanted) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == wanted) break;
  }
  return at;
}

void wrap_line(const std::string& line, std::size_t columns, std::string& out) {
  std::string rest = line;
  while (characters(rest) > columns) {
    const std::size_t limit = byte_after(rest, columns);
    // The search takes in the byte just past the limit: at 5 columns "ab cd ef" has a space at
    // byte 5, so "ab cd" fills its line and the space is dropped.
    std::size_t cut = rest.rfind(' ', limit);
    std::size_t resume = cut + 1;
    if (cut == std::string::npos || cut == 0) {
      // Unlike a space, the slash stays on its line, so it must lie before the limit.
      cut = rest.rfind('/', limit - 1);
      cut = cut == std::string::npos || cut == 0 ? limit : cut + 1;
      resume = cut;
    }
    out += rest.substr(0, cut) + "\n";
    rest.erase(0, resume);
  }
  out += rest;
}

}  // namespace

std::string box_text(const std::string& text, std::size_t columns) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    wrap_line(text.substr(start, end == std::string::npos ? std::string::npos : end - start), columns, out);
    if (end == std::string::npos) return out;
    out += "\n";
    // After a final line break this equals the text's size, and the last piece is empty.
    start = end + 1;
  }
}

}  // namespace launcher
