#include "launcher/user_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace launcher {

namespace {

std::filesystem::path home_folder(const Environment& env) {
  const char* home = env("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

// A value of user-dirs.dirs: "$HOME/Folder" or "/absolute/folder", in
// double quotes, as xdg-user-dirs-update writes it.
std::string expand_value(std::string value, const std::filesystem::path& home) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (value == "$HOME") return home.string();
  if (value.rfind("$HOME/", 0) == 0) return (home / value.substr(6)).string();
  return value;
}

// Whether a file can be made in `folder`, tried rather than judged from
// its permissions: those never stop the superuser, while a folder such as
// /proc refuses every new file to anyone. An unnamed file leaves nothing
// behind; a named one is tried only where unnamed ones are not supported.
bool can_make_files_in(const std::filesystem::path& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR) return false;
  if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
  std::string probe = (folder / ".mode13-probe-XXXXXX").string();
  fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  unlink(probe.c_str());
  close(fd);
  return true;
}

}  // namespace

std::filesystem::path pictures_folder(const Environment& env) {
  const std::filesystem::path home = home_folder(env);
  std::string pictures;
  if (const char* set = env("XDG_PICTURES_DIR")) pictures = set;
  const char* config = env("XDG_CONFIG_HOME");
  const std::filesystem::path config_folder =
      config != nullptr && config[0] == '/' ? std::filesystem::path(config) : home / ".config";
  std::ifstream dirs(config_folder / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(dirs, line);) {
    if (line.rfind(key, 0) == 0) pictures = expand_value(line.substr(key.size()), home);
  }
  // xdg-user-dir falls back to the home folder; so does a pictures folder
  // named relatively (which the format does not allow) or not made yet.
  std::error_code error;
  if (pictures.empty() || pictures[0] != '/' || !std::filesystem::is_directory(pictures, error)) return home;
  return pictures;
}

std::filesystem::path captures_folder(const std::optional<std::filesystem::path>& start, bool prefer_pictures,
                                      const Environment& env) {
  if (!prefer_pictures && start && can_make_files_in(*start)) return *start;
  const std::filesystem::path pictures = pictures_folder(env);
  std::error_code error;
  if (std::filesystem::is_directory(pictures, error)) return pictures;
  if (start) return *start;
  return "/";
}

std::string from_start(const std::optional<std::filesystem::path>& start, const std::string& path,
                       const std::string& what) {
  if (path.empty() || path[0] == '/') return path;
  if (!start) throw std::runtime_error(what + " is relative, and the current folder is gone");
  return (*start / path).string();
}

}  // namespace launcher
