// Where what the user makes goes: the folder the launcher was started
// from, or the user's pictures folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace launcher {

// Looks a variable up; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// The user's pictures folder as `xdg-user-dir PICTURES` gives it:
// XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (by default
// ~/.config/user-dirs.dirs) or from the environment, else $HOME.
std::filesystem::path pictures_folder(const Environment& env);

// The folder for screenshots and GIF captures: `start` when a file can be
// made there (and `prefer_pictures` is false), else the pictures folder.
// Where neither is there (no home, as for a system user; `start` unknown
// when the folder was deleted), a folder that is: the demo runs all the
// same, and a screenshot says why it could not be saved.
std::filesystem::path captures_folder(const std::optional<std::filesystem::path>& start, bool prefer_pictures,
                                      const Environment& env);

// A path given relative to `start` made absolute; an absolute or empty one
// unchanged. A trailing '/' (a folder, for VGA_RECORD) stays. A relative
// one without a `start` (the folder was deleted) throws
// std::runtime_error naming `what`.
std::string from_start(const std::optional<std::filesystem::path>& start, const std::string& path,
                       const std::string& what);

}  // namespace launcher
