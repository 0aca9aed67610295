// The machine the programs' calls reach while a target runs: headless,
// unpaced, with no outputs, for the whole process.
#pragma once

namespace fuzz {

void switch_on_headless_machine(const char* program);

}  // namespace fuzz
