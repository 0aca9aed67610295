// Writing a finished file image to disk in one go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pictures {

// Writes `bytes` to `path`, replacing any file there. Throws
// std::runtime_error naming the path and the system's reason on failure.
void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace pictures
