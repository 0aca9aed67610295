// The one way the floors say they cannot do what they were asked (a file
// that cannot be written, a window that cannot open, a malformed setting):
// a Failure with the whole one-line message, caught only by the part that
// decides what the failure means.
#pragma once

#include <stdexcept>

namespace os {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace os
