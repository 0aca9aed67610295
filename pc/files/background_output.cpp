/*
 * Hands frames from the calling thread to one worker through a queue limited by bytes. One mutex
 * guards the queue, the pending recipe, the failure and the flags, and one condition variable
 * wakes both sides, so each wait checks its own condition again.
 */
#include "pc/files/background_output.h"

namespace pc {

// worker_ is the last member declared, so everything work() reads is built before the thread
// starts.
BackgroundOutput::BackgroundOutput(std::unique_ptr<Output> inner, std::size_t queue_bytes)
    : inner_(std::move(inner)), queue_bytes_(queue_bytes), worker_([this] { work(); }) {}

BackgroundOutput::~BackgroundOutput() { stop(); }

void BackgroundOutput::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void BackgroundOutput::rethrow() {
  if (failure_) throw Failure(*failure_);
}

void BackgroundOutput::show(const Frame& frame) {
  // Compressed outside the lock, so the worker is not held up by it.
  CompressedFrames one;
  one.push(frame);
  enqueue(one);
}

void BackgroundOutput::show_held(const CompressedFrames& frames, std::size_t index, long number) {
  CompressedFrames one;
  one.push_copy(frames, index, number);
  enqueue(one);
}

void BackgroundOutput::enqueue(CompressedFrames& one) {
  std::unique_lock lock(mutex_);
  rethrow();
  // One frame always fits, however large.
  changed_.wait(lock, [&] { return queue_.empty() || queue_.bytes() + one.bytes() <= queue_bytes_ || failure_; });
  rethrow();
  queue_.take_from(one);
  lock.unlock();
  changed_.notify_all();
}

void BackgroundOutput::recipe_changed(const SharedRecipe& recipe) {
  const std::lock_guard lock(mutex_);
  recipe_ = recipe;
}

void BackgroundOutput::work() {
  HeldFrame held;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (stopping_) return;  // finish() waited for the queue to empty; a destructor drops it
    if (failure_) {
      queue_.clear();
      continue;
    }
    std::optional<std::string> failed;
    try {
      queue_.get(0, held);
      queue_.pop_front();
      busy_ = true;
      std::optional<SharedRecipe> recipe = std::move(recipe_);
      // A moved-from optional still holds a value, so without this the next frame would hand on a
      // recipe again.
      recipe_.reset();
      lock.unlock();
      if (recipe) inner_->recipe_changed(*recipe);
      inner_->show(held.frame());
    } catch (const Failure& failure) {
      failed = failure.what();
    }
    // A failing get() throws with the lock held, a failure of the output behind with it released.
    if (!lock.owns_lock()) lock.lock();
    busy_ = false;
    if (failed && !failure_) failure_ = std::move(failed);
    changed_.notify_all();
  }
}

void BackgroundOutput::finish() {
  {
    std::unique_lock lock(mutex_);
    // A frame leaves the queue before it is shown, so an empty queue alone does not mean the work
    // is done.
    changed_.wait(lock, [&] { return (queue_.empty() && !busy_) || failure_; });
  }
  stop();
  rethrow();
  // News that came after the last frame was taken; the worker is joined by now, so no lock is
  // needed.
  if (recipe_) inner_->recipe_changed(*recipe_);
  inner_->finish();
}

}  // namespace pc
