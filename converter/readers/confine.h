// The decoding child's confinement: once its input is open and its
// libraries are ready, the process may only read the descriptors it has,
// write its result and errors, manage its memory and threads, and end. A
// decoder that tries anything else (open a file, make a socket, start a
// process) is killed by the kernel with SIGSYS, which the converter says as
// such (sandbox.h).
#pragma once

namespace readers {

// PR_SET_NO_NEW_PRIVS, then the seccomp filter, for this process and
// every thread it starts from now on. Throws PhotoError when the system
// refuses either: a reader is never run unconfined.
void confine_to_decoding();

}  // namespace readers
