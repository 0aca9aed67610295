// The colours of a palette file, for mapping a picture onto a palette of
// the user's own: a GIMP palette (.gpl), a JASC palette (.pal), or the
// palette of an indexed PNG, CEL or PCX.
#pragma once

#include <filesystem>
#include <vector>

#include "formats/indexed_picture.h"

namespace pictures {

// The file's colours in its order, 8-bit (a CEL's 6-bit ones as the display
// shows them), 1 to 256 of them. Throws std::runtime_error with a one-line
// reason (without the path) for anything else.
std::vector<Rgb> read_palette_file(const std::filesystem::path& path);

}  // namespace pictures
