#include "pc/files/png_chunk.h"

#include <zlib.h>

#include <algorithm>

namespace pc {

void put_big_endian(std::uint8_t* at, std::uint32_t n) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
}

// Written into a chunk of its whole size at once (g++ 12 misreads the
// growing of an empty vector at -O2).
std::vector<std::uint8_t> png_chunk(std::string_view type, std::string_view data) {
  std::vector<std::uint8_t> chunk(12 + data.size());
  put_big_endian(chunk.data(), static_cast<std::uint32_t>(data.size()));
  std::copy(type.begin(), type.begin() + 4, chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  const auto crc = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
  put_big_endian(chunk.data() + 8 + data.size(), static_cast<std::uint32_t>(crc));
  return chunk;
}

}  // namespace pc
