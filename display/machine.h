// The emulated PC behind pc.h: frame memory, the colour table, the keyboard
// controller and the DOS console, with its output (a window, or none) and
// its recorder. One machine serves one process.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "colour_table.h"
#include "frame_pacer.h"
#include "pc.h"
#include "settings.h"

namespace pc {

class Window;

class Machine {
 public:
  // How the machine ends the process: status 0 after the last frame of
  // VGA_FRAMES or a closed window, 1 on a failure it reports, 128 + the
  // signal on a break (130 for Ctrl-C, in the terminal or the window; 143
  // for SIGTERM). Tests replace it with one that throws.
  using PowerOff = std::function<void(int status)>;

  Machine(std::string program, Settings settings, PowerOff power_off);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // BIOS video service: AX = 0013h or 0003h; other values are ignored.
  void video_bios(std::uint16_t ax);
  void port_out(std::uint16_t port, std::uint8_t value);
  std::uint8_t port_in(std::uint16_t port);
  void block_copy(void* destination, const void* source, std::size_t count);
  bool key_waiting();
  std::uint8_t read_key();

  std::uint8_t* frame_memory() { return frame_.data(); }
  const ColourTable& colours() const { return colours_; }
  long presents() const { return presents_; }
  long looks() const { return looks_; }
  bool output_open() const { return graphics_mode_; }

  // Closes the window, if any; called on the way out of the process.
  void close_output();

 private:
  void present();
  void look_at_keyboard();
  void poll_window();
  void check_break();
  void wait_until(FramePacer::Clock::time_point due);
  void fail(const std::string& message);

  std::string program_;
  Settings settings_;
  PowerOff power_off_;

  std::array<std::uint8_t, kFrameBytes> frame_{};
  ColourTable colours_;
  std::uint8_t latest_scan_code_ = 0;
  std::deque<std::uint8_t> console_;
  std::size_t next_script_item_ = 0;

  bool graphics_mode_ = false;
  std::unique_ptr<Window> window_;
  long presents_ = 0;
  long looks_ = 0;
  FramePacer pacer_;
};

// The process's machine, made by pc::power_on.
Machine& machine();

// The signal, SIGINT (Ctrl-C) or SIGTERM, that asked the machine to switch
// off at its next call; 0 while none has.
int break_signal();

}  // namespace pc
