// VGA_FRAMES=loop and loop:N: the recordings take exactly one loop of the
// run's frames, and the run ends there. It stands in front of the
// recorders, as one output that shows them what the loop holds, and
// switches the machine off (switch_off.h) once the loop is known.
//
// loop: a frame like the first (pixels and colours) may begin the picture
// again, or only look like it (torvex shows its first frame once more,
// turning the other way); the frames from there are held back until a
// second's worth of them are the first second's again, and then the run
// ends before them. Frames that turn out not to repeat are shown late,
// never lost. A run whose picture never repeats ends as it would without.
//
// loop:N: all N frames are held, compressed; then of the spans half of N
// long or more, the one is taken whose next frame is the most like its
// first (the least difference of small averaged copies, colour by
// colour), so that the jump from its end back to its start is most like
// any step within it. Its frames are shown numbered from 1.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "pc/core/capture_settings.h"
#include "pc/core/output.h"
#include "pc/files/compressed_frames.h"

namespace pc {

class LoopCut : public Output {
 public:
  // `step`: the recordings take every step-th frame (a GIF, every other):
  // loop:N's span is then a whole number of steps long, so that the jump
  // back to its start is a step as long as the others.
  LoopCut(LoopEnd loop, std::vector<std::unique_ptr<Output>> recorders, int step = 1);

  void show(const Frame& frame) override;
  void finish() override;
  // Handed on to the recorders; a span numbered from 1 starts where its
  // first frame was.
  void recipe_changed(const SharedRecipe& recipe) override;

  // How many frames of the first are matched before a repeat is believed.
  static constexpr std::size_t kConfirm = 70;

  // loop:N's choice among `signatures` (one per frame, each the same
  // length): the first and last frame of the span, counted from 0.
  struct Span {
    std::size_t first = 0, last = 0;
  };
  static Span best_span(const std::vector<std::vector<std::uint16_t>>& signatures, int step = 1);
  // The small averaged copy of a frame loop:N compares.
  static std::vector<std::uint16_t> signature(const Frame& frame);

 private:
  void send(const Frame& frame);
  // The `index`-th frame held, numbered `number`: to a recorder that
  // queues frames compressed as it is held, to the others unpacked.
  void send_held(std::size_t index, long number);
  void show_exact(const Frame& frame);
  void show_within(const Frame& frame);
  // Sends the frames held in `span`, numbered from 1.
  void send_span(const Span& span);
  [[noreturn]] void end();

  LoopEnd loop_;
  int step_;
  std::vector<std::unique_ptr<Output>> recorders_;
  std::vector<HeldFrame> first_;     // the first kConfirm frames (loop)
  CompressedFrames held_;             // shown late or not at all
  std::vector<long> candidates_;      // frames that may begin the picture again
  std::vector<std::vector<std::uint16_t>> signatures_;  // loop:N
  bool ended_ = false;
  SharedRecipe recipe_;
};

}  // namespace pc
