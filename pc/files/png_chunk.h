// One PNG chunk as the file holds it: its length, type, data and CRC. For
// the chunks written by hand: an APNG's, a recipe's text chunk.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

// `type` is the chunk's four letters.
std::vector<std::uint8_t> png_chunk(std::string_view type, std::string_view data);

void put_big_endian(std::uint8_t* at, std::uint32_t n);

}  // namespace pc
