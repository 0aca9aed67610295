// The calls of pc.h, forwarded to the process's one Machine.
#include "pc.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "machine.h"

namespace pc {

namespace {

Machine* g_machine = nullptr;  // lives until the process ends
volatile std::sig_atomic_t g_break_signal = 0;

// Ctrl-C asks the machine to switch off at its next call, so the window
// closes and the recording stays whole; a second Ctrl-C ends at once.
extern "C" void on_break(int signal_number) {
  if (g_break_signal) _exit(128 + signal_number);
  g_break_signal = signal_number;
}

void close_output_at_exit() {
  if (g_machine) g_machine->close_output();
}

[[noreturn]] void exit_with(int status) { std::exit(status); }

}  // namespace

int break_signal() { return g_break_signal; }

void power_on(const char* program) {
  if (g_machine) return;
  Settings settings;
  std::string error;
  if (!read_settings([](const char* name) { return std::getenv(name); }, settings, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    std::exit(2);
  }
  if (!settings.record_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(settings.record_dir, ec);
    if (ec) {
      std::fprintf(stderr, "%s: VGA_RECORD: cannot create '%s': %s\n", program, settings.record_dir.c_str(),
                   ec.message().c_str());
      std::exit(2);
    }
  }
  std::signal(SIGINT, on_break);
  std::signal(SIGTERM, on_break);
  g_machine = new Machine(program, std::move(settings), exit_with);
  std::atexit(close_output_at_exit);
}

Machine& machine() {
  if (!g_machine) power_on("pc");
  return *g_machine;
}

void int10(std::uint16_t ax) { machine().video_bios(ax); }

void int386(int interrupt, const Registers& in, Registers& out) {
  const Registers regs = in;  // `in` and `out` may be the same block
  if (interrupt == 0x10) machine().video_bios(static_cast<std::uint16_t>(regs.eax & 0xFFFF));
  out = regs;
}

void outp(std::uint16_t port, std::uint8_t value) { machine().port_out(port, value); }

void rep_outsb(std::uint16_t port, const std::uint8_t* data, std::size_t count) {
  Machine& m = machine();
  for (std::size_t i = 0; i < count; ++i) m.port_out(port, data[i]);
}

std::uint8_t inp(std::uint16_t port) { return machine().port_in(port); }

std::uint8_t* frame_memory() { return machine().frame_memory(); }

void block_copy(void* destination, const void* source, std::size_t count) {
  machine().block_copy(destination, source, count);
}

bool dos_key_waiting() { return machine().key_waiting(); }

std::uint8_t dos_read_key() { return machine().read_key(); }

}  // namespace pc
