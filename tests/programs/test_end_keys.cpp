// Each program ends on the key its --help tells the user, for every program
// described: the words a user reads (from the description's end_key) and
// the keyboard byte the program waits for (its end codes) are one fact.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "programs/descriptions.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"

namespace programs {
// A test's name says which program it ran.
void PrintTo(const Description& program, std::ostream* out) { *out << program.name; }
}  // namespace programs

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "To end it: release Esc (in the window)." from the help, as key script
// items: a key released is pressed first, a few looks at the keyboard in.
std::string keys_for_help(const std::string& help) {
  const std::string lead = "To end it: ", tail = " (in the window).";
  const size_t from = help.find(lead);
  if (from == std::string::npos) return "";
  const size_t to = help.find(tail, from);
  std::istringstream words(help.substr(from + lead.size(), to - from - lead.size()));
  std::string action, key;
  words >> action >> key;
  key = lower(key);
  if (action == "release") return "2:press:" + key + ",4:release:" + key;
  return "4:" + action + ":" + key;
}

class EndKeys : public ::testing::TestWithParam<programs::Description> {};

TEST_P(EndKeys, TheKeyItsHelpNamesEndsIt) {
  const programs::Description& program = GetParam();
  const std::string executable = (fs::path(PROGRAMS_DIR) / program.name).string();
  TempFolder folder;
  const ToolRun help = run_tool(executable, {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string keys = keys_for_help(help.output);
  ASSERT_FALSE(keys.empty()) << "no end key in the help:\n" << help.output;

  fs::copy_file(fs::path(MODE13_DEMO_DIR) / program.picture, folder / program.picture);
  const fs::path frames = folder / "frames";
  // Far more frames than the keys take: the run ends on the key, or at the
  // last of them, its recording then all 200.
  const ProgramRun run = run_program(
      executable, folder.path().string(),
      {{"VGA_HEADLESS", "1"}, {"VGA_KEYS", keys}, {"VGA_FRAMES", "200"}, {"VGA_RECORD", frames.string() + "/"}}, 60);
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_LT(count_files(frames), 200) << keys << " did not end " << program.name;
}

INSTANTIATE_TEST_SUITE_P(Described, EndKeys, ::testing::ValuesIn(programs::all),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
