// The keys a run delivered to its program, each with the moment it came:
// the count of the program's calls that can see the keyboard (a look at
// it, a read of a key, a present) made by then. The PC is deterministic,
// so a run from the start that is given the same keys at the same moments
// makes the same frames; that is how the PC steps back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

struct LoggedKeys {
  long moment = 0;
  std::vector<std::uint8_t> scan_codes;
  std::vector<std::uint8_t> console_codes;
};

class InputLog {
 public:
  void add(LoggedKeys keys) { entries_.push_back(std::move(keys)); }
  // From the first entry again, for a run from the start.
  void rewind() { next_ = 0; }
  // The next entry due by `moment`, or null.
  const LoggedKeys* next_due(long moment) {
    if (next_ >= entries_.size() || entries_[next_].moment > moment) return nullptr;
    return &entries_[next_++];
  }
  // Forgets the entries not yet given again: they came after the frame gone
  // back to, and that run's future is not this one's.
  void drop_the_rest() { entries_.resize(next_); }
  const std::vector<LoggedKeys>& entries() const { return entries_; }

 private:
  std::vector<LoggedKeys> entries_;
  std::size_t next_ = 0;
};

}  // namespace pc
