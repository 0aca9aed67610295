/*
 * Passes frames from the calling thread to one worker under a single mutex, with one condition
 * variable for both directions. The worker keeps the first failure as text, and the calling thread
 * throws it. finish() drains the queue, joins the worker and only then finishes the inner output.
 */
#include "display/files/background_output.h"

namespace pc {

// worker_ is declared last, so the thread starts once the mutex, queue and flags exist. A limit of
// 0 becomes 1, since show() would otherwise wait for room that never comes.
BackgroundOutput::BackgroundOutput(std::unique_ptr<Output> inner, std::size_t queued)
    : inner_(std::move(inner)), queued_(queued < 1 ? 1 : queued), worker_([this] { work(); }) {}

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
  std::unique_lock lock(mutex_);
  rethrow();
  changed_.wait(lock, [&] { return queue_.size() < queued_ || failure_; });
  rethrow();
  std::unique_ptr<Held> held;
  if (!spare_.empty()) {
    held = std::move(spare_.back());
    spare_.pop_back();
  } else {
    held = std::make_unique<Held>();
  }
  // The copy is made unlocked so the worker can go on meanwhile; the limit holds as long as one
  // thread calls show().
  lock.unlock();
  held->pixels = frame.pixels;
  held->colours = frame.colours;
  held->number = frame.number;
  lock.lock();
  queue_.push_back(std::move(held));
  lock.unlock();
  changed_.notify_all();
}

void BackgroundOutput::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (stopping_) return;  // finish() waited for the queue to empty; a destructor drops it
    if (failure_) {
      queue_.clear();
      continue;
    }
    std::unique_ptr<Held> held = std::move(queue_.front());
    queue_.pop_front();
    // An empty queue alone does not mean done: finish() also waits for this flag to clear.
    busy_ = true;
    lock.unlock();
    std::optional<std::string> failed;
    try {
      inner_->show(Frame{held->pixels, held->colours, held->number});
    } catch (const Failure& failure) {
      failed = failure.what();
    }
    lock.lock();
    busy_ = false;
    if (failed && !failure_) failure_ = std::move(failed);
    spare_.push_back(std::move(held));
    changed_.notify_all();
  }
}

void BackgroundOutput::finish() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return (queue_.empty() && !busy_) || failure_; });
  }
  stop();
  rethrow();
  inner_->finish();
}

}  // namespace pc
