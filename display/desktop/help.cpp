#include "display/desktop/help.h"

namespace pc {

std::string usage_line(const std::string& program) {
  return "usage: " + program + " [--help | --version]  (run it in the folder that holds its picture)";
}

std::string help_text(const std::string& program) {
  return usage_line(program) + "\n" + program +
         " runs on an emulated PC with a 320 x 200, 256-colour VGA screen, in a window.\n"
         "\n"
         "Keys of the PC itself (the program never sees them):\n"
         "  Alt+Enter, F11       fullscreen on / off\n"
         "  Pause, Alt+Pause     freeze the PC / go on\n"
         "  Ctrl+F5              screenshot to " + program + "-0001.png, -0002, ... in the captures folder\n"
         "  Ctrl+Alt+F5          start / stop a GIF capture to " + program + "-0001.gif, ...\n"
         "  Ctrl+C, Ctrl+Break   stop the program\n"
         "Every other key goes to the program, as on a PC keyboard.\n"
         "\n"
         "Settings (environment variables):\n"
         "  VGA_HEADLESS=1       no window; everything else works the same\n"
         "  VGA_FRAMES=N         switch off right after the N-th frame\n"
         "  VGA_RECORD=DIR/      each frame also to DIR/frame-000001.png, ...\n"
         "  VGA_RECORD=FILE.gif  every other frame into one animated GIF, at 35 frames a second\n"
         "  VGA_CAPTURES=DIR     screenshots and GIF captures into DIR (default: the current folder)\n"
         "  VGA_KEYS=SCRIPT      scripted keys: N:press|release|type:KEY items, comma-separated\n"
         "  VGA_FPS=R            at most R frames a second (default 70.086 in a window; 0: unlimited)\n"
         "  VGA_VSYNC=1          present in step with the display instead\n"
         "\n"
         "Exit status:\n"
         "  0    the program ended: its own key, VGA_FRAMES, or the window closed\n"
         "  1    a failure, named in one line (no display, a recording that cannot be written, ...)\n"
         "  2    a malformed setting, a recording refused at the start, or an unknown argument\n"
         "  130  Ctrl+C or Ctrl+Break; 129: SIGHUP, 131: SIGQUIT, 143: SIGTERM\n";
}

}  // namespace pc
