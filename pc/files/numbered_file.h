// Files under numbered names, PROGRAM-0001.png, PROGRAM-0002.png, ...: the
// first number whose name is not taken yet.
#pragma once

#include <string>

namespace pc {

// `folder` + PROGRAM-NNNN + `extension`, the first such name not taken now.
// It is not held: the file is made under it when complete, and is refused
// (never put in the place of another) should the name be taken by then.
// Throws Failure when every number is taken.
std::string free_numbered_name(const std::string& folder, const std::string& program, const std::string& extension);

}  // namespace pc
