// The one way a part of the emulated PC says it cannot do what it was asked
// (a file that cannot be written, a window that cannot open, a malformed
// setting): it throws Failure with the whole one-line message, and only the
// part that decides what the failure means catches it (see
// docs/architecture.md). Switching off is the other exception, switch_off.h.
// It is the system floor's failure, which the files written whole throw too.
#pragma once

#include "os/failure.h"

namespace pc {

using os::Failure;

}  // namespace pc
