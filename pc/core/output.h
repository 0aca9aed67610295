// What the emulated PC shows its frames to: a window, a file recorder, a
// browser canvas. The machine holds a list of outputs and hands each the
// same frames, so a run without a window is the same run, frame for frame.
// An output takes frames only; keys come from key sources (key_source.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/core/colour_table.h"
#include "pc/core/failure.h"
#include "pc/core/hardware.h"
#include "pc/core/look.h"
#include "pc/core/recipe.h"

namespace pc {

// The screen at one moment: frame memory seen through the colour table.
struct Frame {
  const std::array<std::uint8_t, kFrameBytes>& pixels;  // palette indices, pixel (x, y) at y * 320 + x
  const std::array<Rgb, 256>& colours;                 // the colour table, shown at 8 bits
  long number;                                          // presents so far: 1 for the first frame
};

// What the PC is doing, for a title bar.
struct MachineState {
  bool paused = false;
  // The frame shown while paused (0 while it runs): a step moves it on.
  long paused_at = 0;
  int speed_step = 0;  // the pace, as speed.h counts it
  Look look = Look::sharp;
  bool capturing = false;
  std::string report;  // the program's last line for its user (pc::report), if any
  // A passing note, for a few seconds or until the next one: how the latest
  // screenshot or capture went ("saved rotate-0001.png in ~/Pictures").
  std::string note;

  bool operator==(const MachineState&) const = default;
};

// An output that cannot go on (a file that cannot be written, a window that
// cannot open) throws Failure (failure.h); the machine ends the run with its
// message.
class Output {
 public:
  virtual ~Output() = default;

  // Mode 13h was set (`cleared` is the blank screen it leaves), or the
  // 80x25 text mode, where the terminal is the screen again.
  virtual void enter_graphics(const Frame& /*cleared*/) {}
  virtual void enter_text() {}
  // Each present, in order.
  virtual void show(const Frame& frame) = 0;
  // A frame shown before, shown again after going back (the PC ran again
  // from the start to it, and on from there): a screen shows it as any
  // other, a recording has it already.
  virtual void show_again(const Frame& /*frame*/) {}
  virtual void state_changed(const MachineState& /*state*/) {}
  // What makes the frames shown from now on again (recipe.h): told at the
  // start and whenever it changes (a key typed), before the frames it is
  // for. Its start is left open: a file starts where its first frame is.
  // None: the files from now on carry none (recipe.h's bounds).
  virtual void recipe_changed(const SharedRecipe& /*recipe*/) {}
  // The end of the run: files are completed, windows closed. Called once;
  // an output destroyed without it leaves nothing half-made behind.
  virtual void finish() {}
  // Whether finish() may take a while (an encoder with frames still to
  // work through), so that a capture is better completed on the side.
  virtual bool finishes_slowly() const { return false; }
};

}  // namespace pc
