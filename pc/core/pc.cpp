// The calls of pc.h, each forwarded to the current machine.
#include "pc/pc.h"

#include "pc/core/machine.h"

namespace pc {

void int10(std::uint16_t ax) { current_machine().video_bios(ax); }

void int386(int interrupt, const Registers& in, Registers& out) {
  const Registers regs = in;  // `in` and `out` may be the same block
  // Only AX, the low 16 bits, picks the service: EAX 00120013h still sets mode 13h.
  if (interrupt == 0x10) current_machine().video_bios(static_cast<std::uint16_t>(regs.eax & 0xFFFF));
  // No service hands back values, so the caller gets its own registers, after an ignored interrupt
  // too.
  out = regs;
}

void outp(std::uint16_t port, std::uint8_t value) { current_machine().port_out(port, value); }

void rep_outsb(std::uint16_t port, const std::uint8_t* data, std::size_t count) {
  Machine& m = current_machine();
  for (std::size_t i = 0; i < count; ++i) m.port_out(port, data[i]);
}

std::uint8_t inp(std::uint16_t port) { return current_machine().port_in(port); }

std::uint8_t* frame_memory() { return current_machine().frame_memory(); }

// A copy starting inside frame memory is cut at its end and counts as a present, which may wait
// for the pace or throw to unwind the program.
void block_copy(void* destination, const void* source, std::size_t count) {
  current_machine().block_copy(destination, source, count);
}

bool dos_key_waiting() { return current_machine().key_waiting(); }

// Waits until a code is there; a key without a character takes two calls, 0 and then its scan
// code.
std::uint8_t dos_read_key() { return current_machine().read_key(); }

void report(const char* line) { current_machine().report(line); }

}  // namespace pc
