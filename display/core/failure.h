// The one way a part of the emulated PC says it cannot do what it was asked
// (a file that cannot be written, a window that cannot open, a malformed
// setting): it throws Failure with the whole one-line message, and only the
// part that decides what the failure means catches it (see
// docs/architecture.md). Switching off is the other exception, switch_off.h.
#pragma once

#include <stdexcept>

namespace pc {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pc
