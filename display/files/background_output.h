// An output whose work is done on a thread of its own: each frame is
// copied (64,000 indices and a colour table) into a bounded queue, and the
// output behind it (an encoder, the blow-up before it) takes them there, so
// the drawing thread pays only the copy and a window keeps its rate. Only
// when the queue is full does a frame wait for room: nothing is dropped.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "display/core/output.h"

namespace pc {

class BackgroundOutput : public Output {
 public:
  // `queued` frames at most wait their turn (each 65 KB).
  explicit BackgroundOutput(std::unique_ptr<Output> inner, std::size_t queued = 64);
  // Without finish(), the thread stops and the output behind is dropped
  // unfinished (it leaves nothing).
  ~BackgroundOutput() override;
  BackgroundOutput(const BackgroundOutput&) = delete;
  BackgroundOutput& operator=(const BackgroundOutput&) = delete;

  // A failure of the output behind is thrown by the next show() or by
  // finish(), as Failure.
  void show(const Frame& frame) override;
  // Waits for the queue to empty, then finishes the output behind, on the
  // calling thread.
  void finish() override;

 private:
  struct Held {
    std::array<std::uint8_t, kFrameBytes> pixels;
    std::array<Rgb8, 256> colours;
    long number;
  };

  void work();
  void stop();
  void rethrow();

  std::unique_ptr<Output> inner_;
  std::size_t queued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Held>> queue_;
  std::deque<std::unique_ptr<Held>> spare_;  // frames done with, for the next copies
  std::optional<std::string> failure_;
  bool busy_ = false;  // the worker holds a frame
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace pc
