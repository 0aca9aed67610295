// The converter's way into a photo: the file read within bounds, its
// format found, and the reader for it run (in a child process for the
// readers we cannot harden).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "converter/readers/decoded_photo.h"

namespace readers {

// Throws PhotoError (one line, without the path) for a file that cannot
// be read, is of another format, or holds too large a picture;
// std::bad_alloc when memory runs out.
DecodedPhoto read_photo(const std::filesystem::path& path);
// The same for a file already read whole; `name` only tells a TGA.
DecodedPhoto read_photo(std::vector<std::uint8_t> file, const std::filesystem::path& name);

}  // namespace readers
