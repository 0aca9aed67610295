// New files under numbered names, PROGRAM-0001.png, PROGRAM-0002.png, ...:
// the first number whose file does not exist yet; an existing file is never
// replaced.
#pragma once

#include <string>

namespace pc {

// Creates `path`, empty, so that no one else takes the name; false when a
// file of that name exists, which is left as it is. Throws Failure when no
// file can be made there.
bool claim_file(const std::string& path);

// Creates the file, empty, so that no one else takes the name, and returns
// its path (`folder` + PROGRAM-NNNN + `extension`). Throws Failure when
// no file can be made there.
std::string claim_numbered_file(const std::string& folder, const std::string& program, const std::string& extension);

}  // namespace pc
