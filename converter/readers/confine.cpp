#include "converter/readers/confine.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "converter/readers/decoded_photo.h"
#include "os/c_handle.h"

namespace readers {

namespace {

using Filter = os::CHandle<void, seccomp_release>;  // a scmp_filter_ctx

[[noreturn]] void refuse(const char* what, int error) {
  throw PhotoError(std::string("cannot confine the reader: ") + what + ": " + std::strerror(error));
}

// A condition on a call's argument `index`; libseccomp's own SCMP_A0...
// macros are C compound literals.
scmp_arg_cmp argument(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  scmp_arg_cmp condition{};
  condition.arg = index;
  condition.op = op;
  condition.datum_a = a;
  condition.datum_b = b;
  return condition;
}

void allow(const Filter& filter, int call) {
  if (const int error = seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, 0)) refuse("seccomp_rule_add", -error);
}

template <typename... Conditions>
void allow_when(const Filter& filter, int call, Conditions... conditions) {
  const int error = seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, static_cast<unsigned>(sizeof...(conditions)),
                                     conditions...);
  if (error != 0) refuse("seccomp_rule_add", -error);
}

// What a stream asks of its descriptors.
void allow_streams(const Filter& filter) {
  // Reading the input (SDL2_image reads and seeks through it), writing
  // the result (1) and what the libraries or a sanitizer say (2).
  for (int call : {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(lseek), SCMP_SYS(close)}) {
    allow(filter, call);
  }
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    allow_when(filter, SCMP_SYS(write), argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd)));
    allow_when(filter, SCMP_SYS(writev), argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd)));
  }
  // fstat() of a descriptor it has (a stream sizing its buffer), which the
  // C library makes a newfstatat with an empty path. A filter cannot read
  // the path a call is given: with a path of its own, a decoder could learn
  // whether a file exists and its size and times, never a byte of it.
  allow(filter, SCMP_SYS(fstat));
  allow_when(filter, SCMP_SYS(newfstatat), argument(3, SCMP_CMP_EQ, static_cast<scmp_datum_t>(AT_EMPTY_PATH)));
  // Whether a descriptor is a terminal, as a library asks before it writes
  // an error (colours, buffering).
  allow_when(filter, SCMP_SYS(ioctl), argument(1, SCMP_CMP_EQ, static_cast<scmp_datum_t>(TCGETS)));
}

void allow_memory(const Filter& filter) {
  for (int call :
       {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise)}) {
    allow(filter, call);
  }
}

void allow_threads(const Filter& filter) {
  // Threads (libheif's decoders start some) and their waits, but no new
  // process: a clone must share the address space as a thread does.
  allow_when(filter, SCMP_SYS(clone), argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
  // clone3's flags lie behind a pointer, beyond a filter's reach: the C
  // library falls back to clone when told it is missing.
  if (const int error = seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0)) {
    refuse("seccomp_rule_add", -error);
  }
  for (int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
                   SCMP_SYS(sched_getaffinity), SCMP_SYS(gettid), SCMP_SYS(getpid), SCMP_SYS(clock_gettime),
                   SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(getrandom)}) {
    allow(filter, call);
  }
}

void allow_signals_and_ends(const Filter& filter) {
  // Signals within itself: masks for new threads, abort() raising SIGABRT,
  // but no signal to another process.
  for (int call : {SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack)}) {
    allow(filter, call);
  }
  allow_when(filter, SCMP_SYS(tgkill), argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid())));
  allow_when(filter, SCMP_SYS(prctl), argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(PR_SET_NAME)));
  // The machine's memory, which the C library's qsort (libtiff's) weighs.
  allow(filter, SCMP_SYS(sysinfo));
  for (int call : {SCMP_SYS(exit), SCMP_SYS(exit_group)}) allow(filter, call);
}

#ifdef MODE13_SANITIZED
void allow_sanitizer_runtime(const Filter& filter) {
  // The sanitizers' runtime reads /proc/self (its memory map for a report,
  // its resident size for the memory limit) and looks at its own program:
  // only in a sanitizer build, which nobody ships, a file may be opened,
  // for reading only.
  allow_when(filter, SCMP_SYS(openat), argument(2, SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY));
  allow_when(filter, SCMP_SYS(open), argument(1, SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY));
  for (int call : {SCMP_SYS(readlink), SCMP_SYS(getdents64), SCMP_SYS(fcntl), SCMP_SYS(newfstatat), SCMP_SYS(stat),
                   SCMP_SYS(lstat), SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(readlinkat),
                   SCMP_SYS(sched_getparam), SCMP_SYS(getppid), SCMP_SYS(getrusage), SCMP_SYS(prlimit64)}) {
    allow(filter, call);
  }
  allow_when(filter, SCMP_SYS(prctl), argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(PR_GET_DUMPABLE)));
  // Its slow unwinder tries whether memory is readable by writing it into
  // a pipe of its own.
  for (int call : {SCMP_SYS(pipe2), SCMP_SYS(pipe), SCMP_SYS(write)}) allow(filter, call);
}
#endif

}  // namespace

void confine_to_decoding() {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) refuse("PR_SET_NO_NEW_PRIVS", errno);
  // Every thread allocates from the one heap: the C library opens
  // /proc/sys/vm/overcommit_memory the first time it gives back memory of
  // a thread's heap of its own, which libde265's worker threads make it
  // do on many a HEIC photo. A sanitizer's allocator, which has no such
  // heaps, answers no.
  ::mallopt(M_ARENA_MAX, 1);
  const Filter filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
  if (!filter) refuse("seccomp_init", ENOMEM);
  // Every thread, even one already running (a sanitizer's own), not only
  // the one that asks.
  if (const int error = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1)) refuse("seccomp_attr_set", -error);
  allow_streams(filter);
  allow_memory(filter);
  allow_threads(filter);
  allow_signals_and_ends(filter);
#ifdef MODE13_SANITIZED
  allow_sanitizer_runtime(filter);
#endif
  if (const int error = seccomp_load(filter.get())) refuse("seccomp_load", -error);
}

}  // namespace readers
