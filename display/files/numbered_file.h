// New files under numbered names, PROGRAM-0001.png, PROGRAM-0002.png, ...:
// the first number whose file does not exist yet; an existing file is never
// replaced.
#pragma once

#include <string>

namespace pc {

// Creates `path`, empty, so that no one else takes the name; an existing
// file is left as it is. Gives 0, or the errno of the failure (EEXIST when
// the file exists).
int claim_file(const std::string& path);

// Creates the file, empty, so that no one else takes the name, and returns
// its path (`folder` + PROGRAM-NNNN + `extension`). Throws Failure when
// no file can be made there.
std::string claim_numbered_file(const std::string& folder, const std::string& program, const std::string& extension);

}  // namespace pc
