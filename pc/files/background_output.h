// An output whose work is done on a thread of its own: each frame is
// compressed (compressed_frames.h) into a queue, and the output behind it
// (an encoder, the blow-up before it) takes them there, so the drawing
// thread pays only the compression and a window keeps its rate while the
// encoder catches up, for as long as the queue has room: 64 MB, a minute or
// more of a demo's frames. Only when it is full does a frame wait for room:
// nothing is dropped.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "pc/core/output.h"
#include "pc/files/compressed_frames.h"

namespace pc {

class BackgroundOutput : public Output {
 public:
  static constexpr std::size_t kQueueBytes = 64u << 20;

  explicit BackgroundOutput(std::unique_ptr<Output> inner, std::size_t queue_bytes = kQueueBytes);
  // Without finish(), the thread stops and the output behind is dropped
  // unfinished (it leaves nothing).
  ~BackgroundOutput() override;
  BackgroundOutput(const BackgroundOutput&) = delete;
  BackgroundOutput& operator=(const BackgroundOutput&) = delete;

  // A failure of the output behind is thrown by the next show() or by
  // finish(), as Failure.
  void show(const Frame& frame) override;
  // As show(), for the `index`-th frame of `frames`, numbered `number`:
  // taken as it is held, compressed once already (a replay's, a loop's).
  void show_held(const CompressedFrames& frames, std::size_t index, long number);
  // Handed on before the next frame the output behind takes.
  void recipe_changed(const SharedRecipe& recipe) override;
  // Waits for the queue to empty, then finishes the output behind, on the
  // calling thread.
  void finish() override;
  bool finishes_slowly() const override { return true; }

 private:
  // Puts `one` (one frame) on the queue, once there is room for it.
  void enqueue(CompressedFrames& one);
  void work();
  void stop();
  void rethrow();

  std::unique_ptr<Output> inner_;
  std::size_t queue_bytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  CompressedFrames queue_;
  std::optional<std::string> failure_;
  std::optional<SharedRecipe> recipe_;  // told, not yet handed on (none is news too)
  bool busy_ = false;  // the worker holds a frame
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace pc
