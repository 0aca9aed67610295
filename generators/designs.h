// The two demo pictures, drawn from nothing but arithmetic. Both are
// deliberately lopsided so that a turn or a mirror shows at a glance.
#pragma once

#include "formats/indexed_picture.h"

namespace pictures {

// 128 x 128, 6-bit palette: a bold "F" in the upper left over a diagonal
// gradient, with a red disc in the lower right corner. No pixel uses
// palette entry 255, which the spinner overrides with its own dark blue.
IndexedPicture make_spinner_picture();

// 320 x 200, 8-bit palette: a dusk landscape, with a 64 x 64 tile at the
// top left (bordered, an upward arrow, a red mark in its top-left corner)
// that the texture spinner cuts out.
IndexedPicture make_texture_picture();

}  // namespace pictures
