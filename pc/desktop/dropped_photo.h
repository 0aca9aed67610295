// A photo dropped on the window, made the program's picture by the photo
// converter the launcher names (VGA_CONVERTER), so that the program can
// start again on it.
#pragma once

#include <string>

namespace pc {

// Runs `converter --force -- PHOTO PICTURE`, which replaces `picture` whole
// or leaves it as it was. Empty when it did; otherwise why not, in one line
// ("photo.txt: not a picture we read (...)").
std::string convert_dropped(const std::string& converter, const std::string& photo, const std::string& picture);

}  // namespace pc
