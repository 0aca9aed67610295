// Files read and written whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pictures {

// Writes `bytes` to `path`, replacing any file there. Throws
// std::runtime_error naming the path and the system's reason on failure.
void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` under a temporary name beside `path` and renames it into
// place, so a failure never leaves a half-written `path`. Unless `replace`,
// an existing `path` is left alone and false returned. Throws
// std::runtime_error with a reason that does not name the path.
[[nodiscard]] bool save_file_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                                   bool replace);

// The whole file. Throws std::runtime_error with the system's reason (not
// naming the path).
std::vector<std::uint8_t> load_file(const std::filesystem::path& path);

}  // namespace pictures
