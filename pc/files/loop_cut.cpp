#include "pc/files/loop_cut.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "pc/core/switch_off.h"
#include "pc/files/recorders.h"

namespace pc {

namespace {

bool same(const Frame& a, const HeldFrame& b) { return a.pixels == b.pixels && a.colours == b.colours; }

constexpr int kBlock = 8;  // a signature averages 8 x 8 pixels: 40 x 25 of them, three colours each

}  // namespace

LoopCut::LoopCut(LoopEnd loop, std::vector<std::unique_ptr<Output>> recorders, int step)
    : loop_(loop), step_(step < 1 ? 1 : step), recorders_(std::move(recorders)) {}

void LoopCut::send(const Frame& frame) {
  for (auto& recorder : recorders_) recorder->show(frame);
}

void LoopCut::send_held(std::size_t index, long number) {
  HeldFrame out;
  bool unpacked = false;
  for (auto& recorder : recorders_) {
    if (take_held(*recorder, held_, index, number)) continue;
    if (!unpacked) {
      held_.get(index, out);
      out.number = number;
      unpacked = true;
    }
    recorder->show(out.frame());
  }
}

void LoopCut::end() {
  ended_ = true;
  held_.clear();
  switch_off(0);
}

void LoopCut::show(const Frame& frame) {
  if (ended_) return;
  if (loop_.within == 0) {
    show_exact(frame);
  } else {
    show_within(frame);
  }
}

void LoopCut::show_exact(const Frame& frame) {
  const std::size_t seen = first_.size();
  if (seen < kConfirm) {
    first_.emplace_back();
    first_.back().pixels = frame.pixels;
    first_.back().colours = frame.colours;
    first_.back().number = frame.number;
  }
  // Each candidate c is matched against the first frames: frame p must be
  // the (p - c)-th of them.
  const long p = frame.number;
  std::vector<long> alive;
  for (const long c : candidates_) {
    const auto index = static_cast<std::size_t>(p - c);
    if (!same(frame, first_[index])) continue;
    if (index + 1 == kConfirm) {
      // Frames c.. are the first again: those before it are the loop.
      for (std::size_t i = 0; i < held_.size(); ++i) {
        if (held_.number(i) < c) send_held(i, held_.number(i));
      }
      end();
    }
    alive.push_back(c);
  }
  if (p > 1 && same(frame, first_[0])) alive.push_back(p);
  candidates_ = std::move(alive);
  if (candidates_.empty()) {
    for (std::size_t i = 0; i < held_.size(); ++i) send_held(i, held_.number(i));
    held_.clear();
    send(frame);
    return;
  }
  // Frames before the earliest candidate can no longer be part of a repeat.
  const long earliest = *std::min_element(candidates_.begin(), candidates_.end());
  held_.push(frame);
  while (!held_.empty() && held_.number(0) < earliest) {
    send_held(0, held_.number(0));
    held_.pop_front();
  }
}

std::vector<std::uint16_t> LoopCut::signature(const Frame& frame) {
  constexpr int across = kScreenWidth / kBlock, down = kScreenHeight / kBlock;
  std::vector<std::uint16_t> sums(static_cast<std::size_t>(across) * down * 3);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb c = frame.colours[frame.pixels[y * kScreenWidth + x]];
      std::uint16_t* at = &sums[(static_cast<std::size_t>(y / kBlock) * across + x / kBlock) * 3];
      at[0] = static_cast<std::uint16_t>(at[0] + c.r / 4);  // 64 pixels of at most 63: within 16 bits
      at[1] = static_cast<std::uint16_t>(at[1] + c.g / 4);
      at[2] = static_cast<std::uint16_t>(at[2] + c.b / 4);
    }
  }
  return sums;
}

LoopCut::Span LoopCut::best_span(const std::vector<std::vector<std::uint16_t>>& signatures, int step) {
  const std::size_t n = signatures.size();
  const std::size_t shortest = std::max<std::size_t>(1, n / 2);
  const auto stride = static_cast<std::size_t>(step);
  Span best{0, n >= 2 ? n - 2 : 0};
  long least = std::numeric_limits<long>::max();
  // The span first..last is followed by next = last + 1, which should be
  // first: and the step after it the step after first, or a motion that
  // turns back (a size growing, then shrinking) would meet itself for one
  // frame only.
  const auto distance = [&](std::size_t a, std::size_t b, long bound) {
    long sum = 0;
    for (std::size_t i = 0; i < signatures[a].size() && sum <= bound; ++i) {
      sum += std::abs(int{signatures[a][i]} - int{signatures[b][i]});
    }
    return sum;
  };
  for (std::size_t first = 0; first + shortest + stride < n; ++first) {
    const std::size_t from = first + (shortest + stride - 1) / stride * stride;
    for (std::size_t next = from; next + stride < n; next += stride) {
      long difference = distance(first, next, least);
      if (difference <= least) difference += distance(first + stride, next + stride, least - difference);
      // Ties go to the longer span: more of the run in the loop.
      const bool longer = next - 1 - first > best.last - best.first;
      if (difference < least || (difference == least && longer)) {
        least = difference;
        best = Span{first, next - 1};
      }
    }
  }
  return best;
}

void LoopCut::show_within(const Frame& frame) {
  held_.push(frame);
  signatures_.push_back(signature(frame));
  if (static_cast<long>(signatures_.size()) < loop_.within) return;
  send_span(best_span(signatures_, step_));
  end();
}

void LoopCut::recipe_changed(const SharedRecipe& recipe) {
  recipe_ = recipe;
  for (auto& recorder : recorders_) recorder->recipe_changed(recipe);
}

void LoopCut::send_span(const Span& span) {
  if (recipe_ && span.first < held_.size()) {
    const SharedRecipe from = std::make_shared<Recipe>(starting_at(*recipe_, held_.number(span.first)));
    for (auto& recorder : recorders_) recorder->recipe_changed(from);
  }
  for (std::size_t i = span.first; i <= span.last; ++i) send_held(i, static_cast<long>(i - span.first) + 1);
}

void LoopCut::finish() {
  // A run ended before its loop was found (a signal, a key): loop keeps
  // every frame, held back or not; loop:N takes its span of those there,
  // a single frame standing still if that is all the run showed.
  if (!ended_ && loop_.within == 0) {
    for (std::size_t i = 0; i < held_.size(); ++i) send_held(i, held_.number(i));
  } else if (!ended_ && !held_.empty()) {
    send_span(best_span(signatures_, step_));
  }
  ended_ = true;
  held_.clear();
  // Each recorder completes its file, whichever failed before it.
  std::optional<Failure> failed;
  for (auto& recorder : recorders_) {
    try {
      recorder->finish();
    } catch (const Failure& failure) {
      if (!failed) failed = failure;
    }
  }
  if (failed) throw *failed;
}

}  // namespace pc
