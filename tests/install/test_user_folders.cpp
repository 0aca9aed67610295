// Where the launcher sends what the user makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "launcher/user_folders.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the process's environment, so the tests set HOME and the XDG variables without
// touching the real ones.
struct FakeEnvironment {
  std::map<std::string, std::string> values;
  // As with getenv, a name that is not set gives null. The function returned refers to this object
  // and hands out pointers into its map, so the object must outlive it.
  launcher::Environment get() const {
    return [this](const char* name) -> const char* {
      const auto found = values.find(name);
      return found == values.end() ? nullptr : found->second.c_str();
    };
  }
};

void write_user_dirs(const fs::path& config, const std::string& text) {
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << text;
}

// Bilder and elsewhere are the only folders made here; a case naming another one, such as
// $HOME/Pictures, must fall back to home.
TEST(PicturesFolder, IsWhatXdgUserDirSaysElseHome) {
  TempFolder home;
  fs::create_directories(home / "Bilder");
  fs::create_directories(home / "elsewhere");
  struct Case {
    const char* what;
    std::string user_dirs;  // empty: no file
    std::string from_environment;
    fs::path want;
  };
  // Has no pictures line, so it shows that other lines are passed over, and that the environment
  // is consulted when the file exists but does not name the folder.
  const std::string header = "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
  // In "the last line counts", $HOME/x does not exist: taking the first line would give home, not
  // Bilder.
  const Case cases[] = {
      {"no file", "", "", home.path()},
      {"$HOME relative", header + "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "", home / "Bilder"},
      {"absolute", header + "XDG_PICTURES_DIR=\"" + (home / "elsewhere").string() + "\"\n", "", home / "elsewhere"},
      {"the last line counts", "XDG_PICTURES_DIR=\"$HOME/x\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "",
       home / "Bilder"},
      {"$HOME itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "", home.path()},
      {"not made yet", header + "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "", home.path()},
      {"commented out", "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "", home.path()},
      {"from the environment", header, (home / "elsewhere").string(), home / "elsewhere"},
      {"the file over the environment", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", (home / "elsewhere").string(),
       home / "Bilder"},
      {"relative is no folder", "XDG_PICTURES_DIR=\"Bilder\"\n", "", home.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's file, so that an empty `user_dirs` means no file wherever the
    // case stands in the table.
    fs::remove_all(home / ".config");
    if (!c.user_dirs.empty()) write_user_dirs(home / ".config", c.user_dirs);
    FakeEnvironment env{{{"HOME", home.path().string()}}};
    if (!c.from_environment.empty()) env.values["XDG_PICTURES_DIR"] = c.from_environment;
    EXPECT_EQ(launcher::pictures_folder(env.get()), c.want);
  }
}

// The file is in config, not .config, so a lookup that ignored XDG_CONFIG_HOME would find nothing
// and answer home.
TEST(PicturesFolder, UserDirsAreReadFromXdgConfigHome) {
  TempFolder home;
  fs::create_directories(home / "Bilder");
  write_user_dirs(home / "config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  FakeEnvironment env{{{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "config").string()}}};
  EXPECT_EQ(launcher::pictures_folder(env.get()), home / "Bilder");
}

TEST(CapturesFolder, IsTheStartingFolderWhenWritableElseThePictures) {
  TempFolder home, start;
  fs::create_directories(home / "Bilder");
  write_user_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  const FakeEnvironment env{{{"HOME", home.path().string()}}};
  EXPECT_EQ(launcher::captures_folder(start.path(), false, env.get()), start.path());
  // With the flag true the pictures folder is chosen even though the starting folder is writable.
  EXPECT_EQ(launcher::captures_folder(start.path(), true, env.get()), home / "Bilder");
  // Permissions do not hold back the superuser; /proc does.
  chmod(start.path().c_str(), 0555);
  const fs::path unwritable = geteuid() == 0 ? fs::path("/proc") : start.path();
  // The answer is kept so that the folder's mode can be restored before anything is checked.
  const fs::path chosen = launcher::captures_folder(unwritable, false, env.get());
  chmod(start.path().c_str(), 0755);
  EXPECT_EQ(chosen, home / "Bilder");
  // Finding out whether the folder is writable must leave no trial file in it.
  EXPECT_TRUE(fs::is_empty(start.path()));
}

// The paths are joined as text and nothing has to exist: "../up.gif" keeps its dots and "frames/"
// its trailing slash. An absolute path is unchanged, and an empty one stays empty instead of
// becoming the starting folder.
TEST(FromStart, RelativePathsAreTakenFromTheStartingFolder) {
  const fs::path start = "/home/user/work";
  struct Case {
    std::string given, want;
  };
  const Case cases[] = {
      {"spin.gif", "/home/user/work/spin.gif"}, {"frames/", "/home/user/work/frames/"},
      {"../up.gif", "/home/user/work/../up.gif"}, {"/tmp/frames/", "/tmp/frames/"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(launcher::from_start(start, c.given, "VGA_RECORD"), c.want) << c.given;
}

}  // namespace
