// The installed launcher, run as a user would: from a folder of their own,
// far from the install tree and from the build.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/gif_read.h"
#include "mode13_version.h"
#include "tests/support/png_read.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "converter/readers/format_samples.h"

namespace {

namespace fs = std::filesystem;
using Settings = std::map<std::string, std::string>;

const fs::path kGames = INSTALLED_GAMES;
const std::string kLauncher = (kGames / "mode13").string();

struct Demo {
  const char* name;
  const char* picture;
  const char* build_exe;
};
constexpr Demo kDemos[] = {{"rotate", "Q'Varen.Cel", ROTATE_EXE}, {"torvex", "texture.PCX", TORVEX_EXE}};

// Waits up to 10 s: the folder is removed by a helper just after the
// program has ended.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class InstalledLauncher : public ::testing::Test {
 protected:
  TempFolder start;  // where the user starts it
  TempFolder temp;   // TMPDIR, where the launcher makes its private folders

  // Headless, with no setting of the machine's own environment leaking in.
  Settings settings(Settings extra = {}) const {
    Settings all = {{"VGA_HEADLESS", "1"}, {"TMPDIR", temp.path().string()}, {"VGA_RECORD", ""},
                    {"VGA_CAPTURES", ""},  {"VGA_KEYS", ""},                  {"VGA_FRAMES", ""}};
    for (const auto& [name, value] : extra) all[name] = value;
    return all;
  }

  ProgramRun launch(const std::vector<std::string>& arguments, const Settings& extra,
                    const std::function<void(pid_t)>& while_running = {}) const {
    return run_program(kLauncher, start.path().string(), settings(extra), 60, while_running, arguments);
  }

  bool no_private_folder_left() const {
    return eventually([&] { return fs::is_empty(temp.path()); });
  }
};

// What the build's own program records, started by hand in a folder that
// holds `picture` under the program's name for it.
std::optional<IndexedImage> reference_frame(const Demo& demo, const fs::path& picture, int frames) {
  TempFolder folder;
  fs::copy_file(picture, folder / demo.picture);
  const ProgramRun run = run_program(demo.build_exe, folder.path().string(),
                                     {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", std::to_string(frames)},
                                      {"VGA_RECORD", "frames/"}, {"VGA_KEYS", ""}, {"VGA_CAPTURES", ""}});
  if (run.exit_status != 0) return std::nullopt;
  return read_indexed_png((folder / "frames" / frame_file_name(frames)).string());
}

void expect_same_frame(const std::optional<IndexedImage>& got, const std::optional<IndexedImage>& want) {
  ASSERT_TRUE(got && want);
  EXPECT_EQ(got->pixels, want->pixels);
  EXPECT_EQ(got->palette, want->palette);
}

TEST_F(InstalledLauncher, RunsEachDemoOnOurPictureAndRecordsWhereItWasStarted) {
  for (const Demo& demo : kDemos) {
    SCOPED_TRACE(demo.name);
    const ProgramRun run = launch({demo.name}, {{"VGA_FRAMES", "30"}, {"VGA_RECORD", "frames/"}});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(count_files(start / "frames"), 30);
    expect_same_frame(read_indexed_png((start / "frames" / frame_file_name(30)).string()),
                      reference_frame(demo, fs::path(DEMO_DIR) / demo.picture, 30));
    EXPECT_TRUE(no_private_folder_left());
    fs::remove_all(start / "frames");
  }
}

// Given relatively from a terminal, or as a file manager gives it (the
// menu entries' %f): an absolute path, here with spaces and non-ASCII names.
TEST_F(InstalledLauncher, SpinsAPhotoGivenRelativelyOrAbsolutelyAsTheConverterMakesIt) {
  fs::create_directories(start / "Фото 2026");
  const std::string as_given[] = {"photo.png", (start / "Фото 2026" / "élan vital.png").string()};
  for (const std::string& photo : as_given) {
    SCOPED_TRACE(photo);
    // A photo of the user's: here our own picture as a PNG.
    const ProgramRun made = run_program(MODE13_PICTURE_EXE, start.path().string(), {}, 30, {},
                                        {(fs::path(DEMO_DIR) / "Q'Varen.Cel").string(), photo});
    ASSERT_EQ(made.exit_status, 0) << made.error_output;
    for (const Demo& demo : kDemos) {
      SCOPED_TRACE(demo.name);
      const ProgramRun run = launch({demo.name, photo}, {{"VGA_FRAMES", "20"}, {"VGA_RECORD", "spin.gif"}});
      ASSERT_EQ(run.exit_status, 0) << run.error_output;
      const std::optional<GifRecording> gif = read_gif((start / "spin.gif").string());
      ASSERT_TRUE(gif);
      EXPECT_EQ(gif->images.size(), 10u);  // every other frame
      // The same frames as the program's own run on the converted photo.
      TempFolder converted;
      const ProgramRun conversion = run_program(MODE13_PICTURE_EXE, start.path().string(), {}, 30, {},
                                                {photo, (converted / demo.picture).string()});
      ASSERT_EQ(conversion.exit_status, 0) << conversion.error_output;
      ASSERT_EQ(launch({demo.name, photo}, {{"VGA_FRAMES", "7"}, {"VGA_RECORD", "frames/"}}).exit_status, 0);
      expect_same_frame(read_indexed_png((start / "frames" / frame_file_name(7)).string()),
                        reference_frame(demo, converted / demo.picture, 7));
      EXPECT_TRUE(no_private_folder_left());
      fs::remove(start / "spin.gif");
      fs::remove_all(start / "frames");
    }
  }
}

// What a run printed on standard output, taken through a file.
std::string standard_output(const std::string& program, const std::vector<std::string>& arguments,
                            const fs::path& folder) {
  TempFolder out;
  const std::string said = (out / "said").string();
  std::vector<std::string> words = {"-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", said, program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  run_program("/bin/sh", folder.string(), {}, 30, {}, words);
  std::ifstream text(said);
  return std::string(std::istreambuf_iterator<char>(text), {});
}

// Typed as a command, `rotate` or `torvex` runs anywhere: where the folder
// holds its picture, on that one as the program always did (no private
// folder, nothing said); elsewhere on ours, saying so in one line.
TEST_F(InstalledLauncher, CommandsRunOnThePictureHereElseOnOursSayingSo) {
  for (const Demo& demo : kDemos) {
    SCOPED_TRACE(demo.name);
    const std::string command = (kGames / demo.name).string();
    const Settings settings = this->settings({{"VGA_FRAMES", "9"}, {"VGA_RECORD", "frames/"}});
    ProgramRun run = run_program(command, start.path().string(), settings, 60);
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.error_output, std::string(demo.name) + ": no \"" + demo.picture +
                                    "\" in the current folder: spinning mode13's own, as mode13 " + demo.name +
                                    " does\n");
    expect_same_frame(read_indexed_png((start / "frames" / frame_file_name(9)).string()),
                      reference_frame(demo, fs::path(DEMO_DIR) / demo.picture, 9));
    EXPECT_TRUE(no_private_folder_left());
    fs::remove_all(start / "frames");

    // A picture of the user's: the other demo's, converted.
    const Demo& other = &demo == &kDemos[0] ? kDemos[1] : kDemos[0];
    const ProgramRun made = run_program(MODE13_PICTURE_EXE, start.path().string(), {}, 30, {},
                                        {(fs::path(DEMO_DIR) / other.picture).string(), demo.picture});
    ASSERT_EQ(made.exit_status, 0) << made.error_output;
    TempFolder kept;
    fs::copy_file(start / demo.picture, kept / demo.picture);
    run = run_program(command, start.path().string(), settings, 60);
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.error_output, "");
    expect_same_frame(read_indexed_png((start / "frames" / frame_file_name(9)).string()),
                      reference_frame(demo, kept / demo.picture, 9));
    EXPECT_TRUE(fs::is_empty(temp.path()));
    fs::remove_all(start / "frames");
    fs::remove(start / demo.picture);

    // Its help says that it runs from any folder, not only from the one
    // holding the picture, as the program's own does; from how to end it
    // on, the program's own help.
    const std::string own = standard_output(demo.build_exe, {"--help"}, start.path());
    EXPECT_NE(own.find(std::string("(run it in the folder that holds \"") + demo.picture + "\")"), std::string::npos);
    for (const char* asked : {"--help", "-h"}) {
      SCOPED_TRACE(asked);
      const std::string help = standard_output(command, {asked}, start.path());
      EXPECT_EQ(help.rfind(std::string("usage: ") + demo.name + " [-h | --help | --version]\n", 0), 0u) << help;
      const std::string where = std::string("Installed, it runs from any folder: on the picture \"") + demo.picture;
      EXPECT_NE(help.find(where), std::string::npos) << help;
      EXPECT_EQ(help.find("run it in the folder"), std::string::npos) << help;
      EXPECT_EQ(help.find("It reads the picture"), std::string::npos) << help;
      ASSERT_NE(own.find("\nTo end it: "), std::string::npos) << own;
      EXPECT_EQ(help.substr(std::min(help.find("\nTo end it: "), help.size())), own.substr(own.find("\nTo end it: ")));
    }
  }
}

// What the usage line and the help promise: a photo alone is rotate's, a
// name after "--" may start with '-', and -h and a program's --help answer.
TEST_F(InstalledLauncher, TakesAPhotoAloneANameAfterDashesAndEachWayOfAskingForHelp) {
  const ProgramRun made = run_program(MODE13_PICTURE_EXE, start.path().string(), {}, 30, {},
                                      {"--", (fs::path(DEMO_DIR) / "Q'Varen.Cel").string(), "-photo.png"});
  ASSERT_EQ(made.exit_status, 0) << made.error_output;
  TempFolder converted;
  ASSERT_EQ(run_program(MODE13_PICTURE_EXE, start.path().string(), {}, 30, {},
                        {"--", "-photo.png", (converted / "Q'Varen.Cel").string()})
                .exit_status,
            0);
  const std::vector<std::string> ways[] = {{"--", "-photo.png"}, {"rotate", "--", "-photo.png"}, {"./-photo.png"}};
  for (const auto& arguments : ways) {
    SCOPED_TRACE(arguments.back());
    const ProgramRun run = launch(arguments, {{"VGA_FRAMES", "7"}, {"VGA_RECORD", "frames/"}});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    expect_same_frame(read_indexed_png((start / "frames" / frame_file_name(7)).string()),
                      reference_frame(kDemos[0], converted / "Q'Varen.Cel", 7));
    fs::remove_all(start / "frames");
  }
  EXPECT_EQ(standard_output(kLauncher, {"-h"}, start.path()).rfind("usage: mode13", 0), 0u);
  EXPECT_EQ(standard_output(kLauncher, {"--help"}, start.path()).rfind("usage: mode13", 0), 0u);
  EXPECT_EQ(standard_output(kLauncher, {"torvex", "--help"}, start.path()).rfind("usage: torvex", 0), 0u);
  EXPECT_EQ(standard_output(kLauncher, {"rotate", "-h"}, start.path()).rfind("usage: rotate", 0), 0u);
}

// A user without a home (HOME=/nonexistent, as for a system user), or
// started from a folder since deleted: the demo runs, as long as nothing
// was named from that folder; only a screenshot would fail, saying why.
TEST_F(InstalledLauncher, RunsWithoutAHomeOrAStartFolder) {
  const ProgramRun homeless = launch({"--captures-to-pictures", "rotate"},
                                     {{"HOME", "/nonexistent"}, {"XDG_CONFIG_HOME", ""}, {"VGA_FRAMES", "3"}});
  EXPECT_EQ(homeless.exit_status, 0) << homeless.error_output;
  struct Case {
    Settings settings;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {{}, 0, ""},
      {{{"VGA_CAPTURES", "/tmp"}}, 0, ""},
      {{{"VGA_RECORD", "spin.gif"}}, 1, "mode13: VGA_RECORD is relative, and the current folder is gone\n"},
  };
  for (const Case& c : cases) {
    TempFolder parent;
    const fs::path gone = parent / "gone";
    Settings all = settings(c.settings);
    all["VGA_FRAMES"] = "3";
    fs::create_directory(gone);
    const ProgramRun run = run_program("/bin/sh", parent.path().string(), all, 60, {},
                                       {"-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" torvex", "sh",
                                        gone.string(), kLauncher});
    EXPECT_EQ(run.exit_status, c.status) << run.error_output;
    EXPECT_EQ(run.error_output, c.said);
    EXPECT_TRUE(no_private_folder_left());
  }
}

// The installed converter finds the child it reads BMP, TGA, TIFF, HEIC and
// AVIF in, where the install put it, away from its own folder.
TEST_F(InstalledLauncher, InstalledConverterReadsThroughItsChild) {
  const std::vector<std::uint8_t> tga = readers::sample_tga(readers::quarters(40, 30));
  std::ofstream(start / "photo.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga.data()),
                                                            static_cast<std::streamsize>(tga.size()));
  const ProgramRun run = run_program((kGames / "mode13-picture").string(), start.path().string(), {}, 30, {},
                                     {"photo.tga", "photo.cel"});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(fs::exists(start / "photo.cel"));
}

// The launcher becomes the program: a signal to it is a signal to the
// program, which finishes its recording; the private folder goes too.
TEST_F(InstalledLauncher, SigtermEndsTheProgramWithItsRecordingFinishedAndNothingLeft) {
  for (const Demo& demo : kDemos) {
    SCOPED_TRACE(demo.name);
    bool signalled = false;
    const ProgramRun run = launch({demo.name}, {{"VGA_RECORD", "spin.gif"}}, [&](pid_t pid) {
      const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
      const auto is_program = [&] {
        std::error_code error;
        return fs::read_symlink(exe, error).filename() == demo.name;
      };
      if (!eventually(is_program)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      signalled = kill(pid, SIGTERM) == 0;
    });
    ASSERT_TRUE(signalled);
    EXPECT_EQ(run.exit_status, 143) << run.error_output;
    const std::optional<GifRecording> gif = read_gif((start / "spin.gif").string());
    ASSERT_TRUE(gif) << "the GIF is not complete";
    EXPECT_GT(gif->images.size(), 0u);
    EXPECT_EQ(names_in(start.path()), std::vector<std::string>{"spin.gif"});
    EXPECT_TRUE(no_private_folder_left());
    fs::remove(start / "spin.gif");
  }
}

// A SIGTERM to the launcher alone, while it converts a photo, ends the
// conversion too: nothing goes on converting into the removed folder or
// says so on the terminal afterwards (the standard error reaches its end
// only when every process holding it has gone).
TEST_F(InstalledLauncher, SigtermWhileConvertingEndsTheConverterToo) {
  const std::vector<std::uint8_t> jpeg = readers::sample_jpeg(readers::quarters(6000, 4000));
  std::ofstream(start / "photo.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                            static_cast<std::streamsize>(jpeg.size()));
  bool signalled = false;
  const ProgramRun run = launch({"rotate", "photo.jpg"}, {{"VGA_FRAMES", "1"}}, [&](pid_t pid) {
    const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    const auto converting = [&] {
      std::ifstream list(children);
      pid_t child = 0;
      return static_cast<bool>(list >> child);
    };
    if (eventually(converting)) signalled = kill(pid, SIGTERM) == 0;
  });
  ASSERT_TRUE(signalled);
  EXPECT_EQ(run.signal, SIGTERM);
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(no_private_folder_left());
  EXPECT_EQ(names_in(start.path()), std::vector<std::string>{"photo.jpg"});
}

TEST_F(InstalledLauncher, StatusIsTheProgramsOwnOrNamesWhatWentWrong) {
  struct Case {
    std::vector<std::string> arguments;
    Settings settings;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {{"torvex"}, {{"VGA_KEYS", "5:type:q"}}, 0, ""},
      {{"rotate"}, {{"VGA_FRAMES", "0"}}, 2, "VGA_FRAMES"},
      {{"rotate"}, {{"VGA_RECORD", "no/such/folder/spin.gif"}}, 2, "no/such/folder"},
      // The converter's line, said as mode13's, with the name as given.
      {{"rotate", "missing.jpg"}, {}, 1, "mode13: missing.jpg: "},
      {{"spin"}, {}, 2, "no program spin"},
      {{"rotate", "a.png", "b.png"}, {}, 2, "usage: mode13"},
      {{"photo.png", "torvex"}, {}, 2, "the program comes before the photo: torvex photo.png"},
      {{"a.png", "b.png"}, {}, 2, "one photo at a time: a.png is not a program"},
      {{"--fast"}, {}, 2, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProgramRun run = launch(c.arguments, c.settings);
    EXPECT_EQ(run.exit_status, c.status) << run.error_output;
    EXPECT_NE(run.error_output.find(c.said), std::string::npos) << run.error_output;
    EXPECT_EQ(run.error_output.find("mode13-picture:"), std::string::npos) << run.error_output;
    EXPECT_TRUE(no_private_folder_left());
    EXPECT_TRUE(fs::is_empty(start.path()));
  }
}

TEST_F(InstalledLauncher, ListNamesTheProgramsItRuns) {
  TempFolder out;
  const std::string listing = (out / "list").string();
  const ProgramRun run = run_program("/bin/sh", start.path().string(), {}, 30, {},
                                     {"-c", "\"$0\" --list > \"$1\"", kLauncher, listing});
  ASSERT_EQ(run.exit_status, 0);
  std::ifstream list(listing);
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) names.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(names, (std::vector<std::string>{"rotate", "torvex"}));
}

// One version, from the top CMakeLists.txt, on everything installed and
// on the build's own tools.
TEST_F(InstalledLauncher, EveryProgramAndToolSaysTheOneVersion) {
  TempFolder out;
  const std::pair<const char*, fs::path> programs[] = {
      {"mode13", kGames / "mode13"},
      {"rotate", kGames / "rotate"},
      {"torvex", kGames / "torvex"},
      {"mode13-picture", kGames / "mode13-picture"},
      {"make_pictures", MAKE_PICTURES_EXE},
      {"make_icons", MAKE_ICONS_EXE},
  };
  for (const auto& [program, path] : programs) {
    SCOPED_TRACE(program);
    const std::string said = (out / program).string();
    const ProgramRun run = run_program("/bin/sh", start.path().string(), {}, 30, {},
                                       {"-c", "\"$0\" --version > \"$1\"", path.string(), said});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    std::ifstream text(said);
    std::string line;
    std::getline(text, line);
    const std::string version = MODE13_VERSION;
    EXPECT_EQ(line, std::string(program) + " (mode13) " + version);
  }
}

}  // namespace
