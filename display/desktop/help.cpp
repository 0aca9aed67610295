/*
 * Answers a program's command line. answer_arguments looks the argument up in the kOptions table
 * and calls the function stored there, so a new option does not touch the matching. The usage line
 * opens the help text and also closes the complaint about an unknown argument. Answers go to
 * standard output, complaints to standard error. A program's picture and end key may be null, and
 * the parts of the text built from them are then left out.
 */
#include "display/desktop/help.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "display/core/text.h"
#include "mode13_version.h"

namespace pc {

namespace {

// The options a program takes, each alone on the line; an empty short name
// is none.
struct Option {
  std::string_view short_name, long_name;
  void (*answer)(const Program& program);
};

// Written with fputs, not as a printf format, because a picture's name in the text may hold a
// percent sign.
void print_help(const Program& program) { std::fputs(help_text(program).c_str(), stdout); }

void print_version(const Program& program) { std::printf("%s (mode13) %s\n", program.name, MODE13_VERSION); }

// usage_line spells the options out by itself, so a row added here needs a mention there too.
constexpr Option kOptions[] = {
    {"-h", "--help", print_help},
    {"", "--version", print_version},
};

// The match is exact. The test for an empty short name keeps an empty argument from matching the
// --version row, whose short name is empty. The result points into kOptions, so it stays valid;
// null means no such option.
const Option* option_named(std::string_view argument) {
  for (const Option& option : kOptions) {
    if (argument == option.long_name || (!option.short_name.empty() && argument == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

// The line has no newline of its own: help_text adds one, and so does say().
std::string usage_line(const Program& program) {
  std::string line = "usage: " + std::string(program.name) + " [-h | --help | --version]";
  if (program.picture) line += "  (run it in the folder that holds \"" + std::string(program.picture) + "\")";
  return line;
}

std::string help_text(const Program& program) {
  // A std::string, because + cannot join a char pointer and a literal. In the long text below,
  // neighbouring literals are joined first, and the name goes in between the joined pieces.
  const std::string name = program.name;
  std::string about = name + " runs on an emulated PC with a 320 x 200, 256-colour VGA screen, in a window.\n";
  if (program.picture) {
    about += "It reads the picture \"" + std::string(program.picture) + "\" from the current folder.\n";
  }
  if (program.end_key) about += "To end it: " + std::string(program.end_key) + " (in the window).\n";
  return usage_line(program) + "\n" + about +
         "\n"
         "Keys of the PC itself (the program never sees them):\n"
         "  Alt+Enter, F11       fullscreen on / off\n"
         "  Pause, Alt+Pause     freeze the PC / go on\n"
         "  . , (while paused)   the next frame / the frame before\n"
         "  Ctrl+F11, Ctrl+F12   half / twice the speed, from 1/8 to 8 times the PC's own\n"
         "  Ctrl+F8              the next look: sharp, pixel, crt\n"
         "  Ctrl+F5              screenshot to " + name + "-0001.png, -0002, ... in the captures folder\n"
         "  Ctrl+Shift+F5        start / stop a GIF capture to " + name + "-0001.gif, ... (Ctrl+Alt+F5 too,\n"
         "                       where the desktop does not take it)\n"
         "  Ctrl+C, Ctrl+Break   stop the program\n"
         "Every other key goes to the program, as on a PC keyboard.\n"
         "\n"
         "Settings (environment variables):\n"
         "  VGA_HEADLESS=1       no window; everything else works the same (on / off: 1, yes,\n"
         "                       true, on or 0, no, false, off)\n"
         "  VGA_FRAMES=N         switch off right after the N-th frame\n"
         "  VGA_RECORD=DIR/      each frame also to DIR/frame-000001.png, ...\n"
         "  VGA_RECORD=FILE.gif  every other frame into one animated GIF, at 35 frames a second\n"
         "  VGA_CAPTURES=DIR     screenshots and GIF captures into DIR (default: the current folder)\n"
         "  VGA_KEYS=SCRIPT      scripted keys: N:press|release|type:KEY items, comma-separated\n"
         "  VGA_FPS=R            at most R frames a second (default 70.086 in a window; 0: unlimited)\n"
         "  VGA_VSYNC=1          present in step with the display instead\n"
         "  VGA_PICTURE_NAME=N   the photo's name, for the title (mode13 sets it)\n"
         "  VGA_CONVERTER=PATH   a photo dropped on the window converted by PATH into the\n"
         "                       picture, and the program started again on it (mode13 sets it)\n"
         "  VGA_ASPECT=square    square pixels in the window (16:10) instead of the 4:3 screen\n"
         "  VGA_SPEED=R          start at a speed: 1/8, 1/4, 1/2, 1, 2, 4 or 8 times the PC's own\n"
         "  VGA_LOOK=LOOK        the window's look: sharp (the default), pixel or crt\n"
         "\n"
         "Exit status:\n"
         "  0    the program ended: its own key, VGA_FRAMES, or the window closed\n"
         "  1    a failure, named in one line (no display, a recording that cannot be written, ...)\n"
         "  2    a malformed setting, a recording refused at the start, or an unknown argument\n"
         "  130  Ctrl+C or Ctrl+Break; 129: SIGHUP, 131: SIGQUIT, 143: SIGTERM\n";
}

// An empty result means there were no arguments and the program may run; a number is the exit
// status to leave with.
std::optional<int> answer_arguments(const Program& program, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  // An option counts only when it stands alone: "--help" is answered, "--help extra" prints no
  // help and complains of "extra", and "foo --help" complains of "foo".
  const Option* option = argc == 2 ? option_named(argv[1]) : nullptr;
  if (option) {
    option->answer(program);
    return 0;
  }
  // The first argument that is no option, or the one too many after it.
  const char* unknown = option_named(argv[1]) ? argv[2] : argv[1];
  say(program.name, "unknown argument \"" + std::string(unknown) + "\"; " + usage_line(program));
  return 2;
}

}  // namespace pc
