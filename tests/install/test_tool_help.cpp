// The helper tools say what they are when asked, and the converter's child,
// started by hand, says what it is and never writes its results to a
// terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "os/child_process.h"
#include "tests/support/tool_run.h"

namespace {

// Each answers --help with its usage line and what it does, on standard
// output, status 0, and does nothing else (libraries_check runs no check).
TEST(ToolHelp, EveryHelperToolSaysWhatItDoesOnStandardOutput) {
  const std::pair<const char*, const char*> tools[] = {
      {"gif_of_frames", GIF_OF_FRAMES_EXE}, {"same_frame", SAME_FRAME_EXE},       {"pc_probe", PC_PROBE_EXE},
      {"make_icons", MAKE_ICONS_EXE},       {"sample_photo", SAMPLE_PHOTO_EXE}, {"libraries_check", LIBRARIES_CHECK_EXE},
      {"heif_pixels", HEIF_PIXELS_EXE},     {"pc_reference", PC_REFERENCE_EXE},
  };
  for (const auto& [name, exe] : tools) {
    SCOPED_TRACE(name);
    const ToolRun run = run_tool(exe, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind(std::string("usage: ") + name, 0), 0u) << run.output;
    EXPECT_GE(std::count(run.output.begin(), run.output.end(), '\n'), 2) << run.output;
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(run.output.find("giflib work:"), std::string::npos) << run.output;  // its check's result
  }
}

// Its one line names it and who runs it; status 2; nothing on standard output.
TEST(ToolHelp, ConvertersChildStartedByHandSaysWhatItIs) {
  for (const char* word : {"--help", "-h", "png"}) {
    SCOPED_TRACE(word);
    const ToolRun run = run_tool(DECODER_EXE, {word});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output.rfind("mode13-picture-decode: ", 0), 0u) << run.error_output;
    EXPECT_NE(run.error_output.find("mode13-picture runs it"), std::string::npos) << run.error_output;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
  }
}

// A real reader's name, but its output is a terminal: refused before
// anything is read or written there.
TEST(ToolHelp, ConvertersChildWritesNothingToATerminal) {
  int terminal = -1;
  int its_side = -1;
  ASSERT_EQ(openpty(&terminal, &its_side, nullptr, nullptr, nullptr), 0);
  os::ChildSetup reader;
  reader.program = DECODER_EXE;
  reader.arguments = {"heif"};
  reader.input = reader.errors = os::Stream::null();
  reader.output = os::Stream::given(its_side);
  const os::ChildEnd end = os::run_child(reader).end;
  close(its_side);
  EXPECT_EQ(end.status, 2) << end.said();
  pollfd written = {terminal, POLLIN, 0};
  char byte = 0;
  const bool any = poll(&written, 1, 0) > 0 && (written.revents & POLLIN) != 0 && read(terminal, &byte, 1) == 1;
  EXPECT_FALSE(any) << "it wrote to the terminal";
  close(terminal);
}

}  // namespace
