#include "torvex/torvex.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "torvex/graphics.h"
#include "pc/pc.h"
#include "programs/descriptions.h"
#include "torvex/pcx.h"
#include "torvex/render.h"
#include "torvex/trig.h"

namespace {

constexpr const char* Picture_File = programs::torvex.picture;
constexpr std::int16_t Texture_Side = 64;
constexpr std::int16_t Centre_X = 160;
constexpr std::int16_t Centre_Y = 100;
constexpr std::int32_t Angle_Step = 4;
constexpr std::int16_t Smallest_Size = 20;
constexpr std::int16_t Largest_Size = 200;
constexpr int Quit_Key = programs::torvex.end_console_code;  // "q"

}  // namespace

void Report_Load_Problems() {
  const std::string name = Picture_File;
  if (Load_Failed) pc::report((name + ": could not be opened: " + Load_Error).c_str());
  // Typed in a terminal, the program finds no texture where its user happens
  // to be: say there where it looks and what brings a texture along. Only
  // there: the title keeps the reason itself.
  if (Load_Failed && Load_Error == std::strerror(ENOENT)) {
    std::fprintf(stderr,
                 "torvex: %s is read from the current folder; `mode13 torvex` runs torvex with a picture of its own\n",
                 Picture_File);
  }
  if (!Load_Warning.empty()) pc::report((name + ": " + Load_Warning).c_str());
}

void Run_Torvex() {
  int key = 0;
  std::int16_t angle = 0;
  std::int16_t size = 20;  // percent of the texture's 64 pixels
  std::int16_t direction = 1;

  Init_Graphics();
  Clear_Page(1);
  Set_Active_Page(1);
  // After the mode set, which loads the default colour table.
  Load_PCX(Picture_File);
  Report_Load_Problems();
  Grab_Texture(0, 0, Texture_Side, Texture_Side);
  Make_Trig_Tables();

  for (;;) {
    // The picture loaded into page 1 is cleared here, before any copy: it
    // never reaches the screen.
    Clear_Page(1);
    Set_Active_Page(1);
    angle = static_cast<std::int16_t>((std::int32_t{angle} + Angle_Step) % 360);
    // The size is not clamped: the frame that crosses a limit is drawn with
    // that size, and the direction turns for the next one.
    size = static_cast<std::int16_t>(size + direction);
    if (size > Largest_Size || size < Smallest_Size) direction = static_cast<std::int16_t>(-direction);
    const std::int16_t side = static_cast<std::int16_t>(std::int32_t{size} * Texture_Side / 100);
    Rotate_Texture(Texture, Texture_Side, Texture_Side, side, side, Centre_X, Centre_Y, angle);

    // At most one key a frame; key keeps its value until the next one.
    if (pc::dos_key_waiting()) key = pc::dos_read_key();
    if (key == Quit_Key) break;  // this pass's frame is dropped
    Copy_Page(Pages[1], Pages[0]);
  }
  Close_Graphics();
}
