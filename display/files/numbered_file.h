// Files under numbered names, PROGRAM-0001.png, PROGRAM-0002.png, ...: the
// first number whose name is not taken yet; an existing file is never
// replaced.
#pragma once

#include <string>

#include "display/files/new_file.h"

namespace pc {

// Names the complete `file` `folder` + PROGRAM-NNNN + `extension`, the
// first such name free, and returns it. Throws Failure when it cannot.
std::string name_numbered(NewFile& file, const std::string& folder, const std::string& program,
                          const std::string& extension);

// The first such name free now, for a file named later (a capture in the
// making); it is not held, so naming it at the end may find it taken.
std::string free_numbered_name(const std::string& folder, const std::string& program, const std::string& extension);

}  // namespace pc
