// Pictures as the converter takes them in from files: photos through the
// readers of readers/, or the two palette formats of the demos.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "converter/source_picture.h"

namespace pictures {

// Throws std::runtime_error with a one-line reason (without the path).
SourcePicture load_source(const std::filesystem::path& path, Rgb background);

// A CEL file's bytes read as the file would be: what a conversion made,
// as the demos see it. Throws std::runtime_error with a one-line reason.
SourcePicture cel_source(const std::vector<std::uint8_t>& file);

}  // namespace pictures
