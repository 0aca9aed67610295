// The emulated PC as the two demo programs see it: the BIOS video service,
// I/O ports, the mode 13h frame memory, the keyboard controller and the DOS
// console. The programs call these exactly where the DOS originals would
// raise an interrupt, touch a port or move a block into video memory.
//
// Everything behind these calls (the window, the recording, scripted keys,
// the frame-rate limit) is set from the environment when the machine is
// switched on; the programs themselves never see those settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pc/core/hardware.h"

namespace pc {

// The program the PC runs, as its user is told about it.
struct Program {
  const char* name;               // in messages, the window's title and file names: "rotate"
  const char* picture = nullptr;  // the file it reads from the current folder, for --help
  const char* end_key = nullptr;  // what ends it, for the title and --help: "release Esc"
  // The keyboard byte that ends it, a scan code at port 60h or a console
  // code (-1: none), so that a run nothing will end can say so at the start.
  int end_scan_code = -1;
  int end_console_code = -1;
};

// The power switch, for main: switches the machine on (reads the VGA_*
// settings from the environment and opens the outputs they ask for), runs
// `main_function` on it, switches it off and returns the exit status: that
// of `main_function` when it returns, or the one the machine switched off
// with (see machine.h). Every output has finished its file by then. A
// malformed setting is named in one line, status 2.
int run(const Program& program, const std::function<int()>& main_function);
// The same for main's arguments: `--help` (or `-h`) prints the PC's keys,
// settings and exit statuses (status 0); any other argument is named in the
// usage line (status 2).
int run(const Program& program, int argc, char** argv, const std::function<int()>& main_function);

// A line the program has for its user (a picture it could not read): said on
// standard error at once, after the program's name, and shown in the
// window's title, where the graphics screen would hide a terminal's text.
void report(const char* line);

// BIOS video service, interrupt 10h, raised directly with AX loaded.
// AX = 0013h: mode 13h (frame memory cleared, default colour table, output
// opened). AX = 0003h: 80x25 text mode (the output closes). Others: ignored.
void int10(std::uint16_t ax);

// The register block of a DOS extender's interrupt call.
struct Registers {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
  std::uint32_t cflag = 0;
};
// Interrupt call through the register block; only interrupt 10h is wired.
// `out` receives the registers as the BIOS leaves them (unchanged here).
void int386(int interrupt, const Registers& in, Registers& out);

// Port output of one byte, and the string output (REP OUTSB) of `count`
// bytes back to back to the same port.
void outp(std::uint16_t port, std::uint8_t value);
void rep_outsb(std::uint16_t port, const std::uint8_t* data, std::size_t count);
// Port input of one byte. Reading the keyboard data port is a look at the
// keyboard; unknown ports read as FFh.
std::uint8_t inp(std::uint16_t port);

// The 64000 bytes of mode 13h frame memory (A000:0000), pixel (x, y) at
// y * 320 + x. Writing here changes the screen at the next present.
std::uint8_t* frame_memory();

// Block move of `count` bytes (memmove semantics). A move whose destination
// lies in frame memory is a frame present: the frame is shown, recorded and
// counted. Bytes that would land past the end of frame memory are dropped.
void block_copy(void* destination, const void* source, std::size_t count);

// DOS function 0Bh: is a key waiting? Consumes nothing; a look at the keyboard.
bool dos_key_waiting();
// DOS function 08h: one key code 0..255 without echo; waits for a key when
// none is waiting. A key without a character code gives 0, then its scan code.
std::uint8_t dos_read_key();

}  // namespace pc
