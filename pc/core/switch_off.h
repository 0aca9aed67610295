// Switching the PC off unwinds: the value thrown here travels up through the
// program to pc::run in main, so every destructor on the way runs and every
// output finishes its file, whichever way the run ends.
#pragma once

namespace pc {

struct SwitchOff {
  int status;  // the process's exit status
};

[[noreturn]] inline void switch_off(int status) { throw SwitchOff{status}; }

}  // namespace pc
