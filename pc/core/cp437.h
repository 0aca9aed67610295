// Code page 437, the PC's character set, as far as typed text needs it: the
// DOS console hands a program one byte per character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

// The code page 437 byte of a Unicode character. Below 80h the byte is the
// character itself (ASCII); above, the 128 accented letters, symbols, box
// drawing, block, Greek and mathematical characters of 80h..FFh. Characters
// the code page lacks give nothing.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

// The characters of a UTF-8 text. Malformed bytes (stray continuation bytes,
// cut-off or overlong sequences, surrogates, values past U+10FFFF) are
// skipped one at a time, so decoding picks up again at the next good one.
std::vector<char32_t> decode_utf8(std::string_view text);

}  // namespace pc
