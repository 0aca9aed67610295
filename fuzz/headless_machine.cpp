/*
 * Builds the machine on the first call; later calls change nothing.
 */
#include "fuzz/headless_machine.h"

#include "pc/core/machine.h"

namespace fuzz {

void switch_on_headless_machine(const char* program) {
  pc::Settings settings;
  settings.headless = true;
  static pc::Machine machine(program, settings, {});
  // Constructed after `machine`, so destroyed before it.
  static const pc::CurrentMachine current(machine);
}

}  // namespace fuzz
