/*
 * Keeps a copy of the last frame drawn and tells the page its number; the colour lookup waits
 * until the page asks for the bytes. The copy belongs to the module, not to a CanvasOutput, so it
 * outlives the object that drew it.
 */
#include "pc/web/canvas_output.h"

#include <emscripten.h>

namespace pc {

extern "C" {
// From canvas_library.js.
void canvas_draw(long number);
void canvas_state(int paused, int capturing, long paused_at, int speed_step, const char* look);
void canvas_note(const char* line);
}

namespace {

struct Shown {
  std::array<std::uint8_t, kFrameBytes> pixels{};
  std::array<Rgb, 256> colours{};
  long number = 0;
  // False until the first draw, which tells no frame from a blank one.
  bool any = false;
};
Shown g_shown;
CanvasPixels g_rgba;

}  // namespace

std::optional<Frame> canvas_frame() {
  if (!g_shown.any) return std::nullopt;
  return Frame{g_shown.pixels, g_shown.colours, g_shown.number};
}

void to_canvas_pixels(const Frame& frame, CanvasPixels& out) {
  std::uint8_t* at = out.data();
  for (const std::uint8_t index : frame.pixels) {
    const Rgb& c = frame.colours[index];
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = 255;
    at += 4;
  }
}

void CanvasOutput::draw(const Frame& frame) {
  g_shown.pixels = frame.pixels;
  g_shown.colours = frame.colours;
  g_shown.number = frame.number;
  g_shown.any = true;
  canvas_draw(frame.number);
}

void CanvasOutput::enter_graphics(const Frame& cleared) {
  graphics_ = true;
  draw(cleared);
}

void CanvasOutput::show(const Frame& frame) { draw(frame); }

void CanvasOutput::state_changed(const MachineState& state) {
  canvas_state(state.paused, state.capturing, state.paused_at, state.speed_step, look_name(state.look));
  // The page times the note itself, as it does those after a run.
  if (state.note != note_ && !state.note.empty()) canvas_note(state.note.c_str());
  // Stored even when empty, so a note that returns after being cleared is sent again.
  note_ = state.note;
}

}  // namespace pc

// The canvas's bytes of the frame shown, made as the page puts them.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* page_canvas_pixels() {
  // Before the first frame the buffer is still all zero, so transparent. Each call returns the
  // same pointer, and a later call overwrites the bytes.
  if (const auto frame = pc::canvas_frame()) pc::to_canvas_pixels(*frame, pc::g_rgba);
  return pc::g_rgba.data();
}
