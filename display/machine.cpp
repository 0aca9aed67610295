#include "machine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "png_file.h"
#include "window.h"

namespace pc {

namespace {

// How long a wait sleeps before it looks again for a break or a window
// event: short enough that either ends the wait at once, long enough that
// waiting costs nothing.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

}  // namespace

Machine::Machine(std::string program, Settings settings, PowerOff power_off)
    : program_(std::move(program)),
      settings_(std::move(settings)),
      power_off_(std::move(power_off)),
      pacer_(settings_.presents_per_second()) {
  // Items for the same look keep the order they were written in.
  std::stable_sort(settings_.keys.begin(), settings_.keys.end(),
                   [](const ScriptItem& a, const ScriptItem& b) { return a.look < b.look; });
}

Machine::~Machine() = default;

void Machine::fail(const std::string& message) {
  close_output();
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), message.c_str());
  power_off_(1);
}

void Machine::close_output() { window_.reset(); }

void Machine::check_break() {
  if (const int signal_number = break_signal()) {
    close_output();
    power_off_(128 + signal_number);
  }
}

void Machine::video_bios(std::uint16_t ax) {
  check_break();
  if (ax == 0x0013) {
    frame_.fill(0);
    colours_.load_default();
    graphics_mode_ = true;
    if (!settings_.headless && !window_) {
      std::string why;
      window_ = Window::open(program_, settings_.vsync, why);
      if (!window_) {
        fail("cannot open a window (" + why + "); set VGA_HEADLESS=1 to run without one");
        return;
      }
    }
    // A mode set on an open window clears what it shows, too.
    if (window_) window_->show(frame_.data(), colours_.expanded());
  } else if (ax == 0x0003) {
    // Text mode: the terminal is the text screen again.
    graphics_mode_ = false;
    close_output();
  }
}

void Machine::port_out(std::uint16_t port, std::uint8_t value) {
  if (port == kPortDacWriteIndex) {
    colours_.write_index(value);
  } else if (port == kPortDacData) {
    colours_.write_data(value);
  }
}

std::uint8_t Machine::port_in(std::uint16_t port) {
  if (port == kPortKeyboardData) {
    look_at_keyboard();
    return latest_scan_code_;
  }
  return 0xFF;  // nothing answers: the bus floats high
}

void Machine::block_copy(void* destination, const void* source, std::size_t count) {
  auto* dst = static_cast<std::uint8_t*>(destination);
  std::uint8_t* const begin = frame_.data();
  std::uint8_t* const end = begin + frame_.size();
  // Compare as integers: the destination is usually not inside frame memory.
  const auto at = reinterpret_cast<std::uintptr_t>(dst);
  const bool to_screen = at >= reinterpret_cast<std::uintptr_t>(begin) && at < reinterpret_cast<std::uintptr_t>(end);
  if (!to_screen) {
    std::memmove(dst, source, count);
    return;
  }
  std::memmove(dst, source, std::min(count, static_cast<std::size_t>(end - dst)));
  present();
}

void Machine::present() {
  check_break();
  ++presents_;
  if (!settings_.record_dir.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", presents_);
    std::string path = settings_.record_dir;
    if (path.back() != '/') path += '/';
    path += name;
    std::string why;
    if (!write_indexed_png(path, frame_.data(), kScreenWidth, kScreenHeight, colours_.expanded(), why)) {
      fail("VGA_RECORD: " + why);
      return;
    }
  }
  if (window_) window_->show(frame_.data(), colours_.expanded());
  if (settings_.frames && presents_ >= *settings_.frames) {
    close_output();
    power_off_(0);
    return;
  }
  if (const auto due = pacer_.hold_until(FramePacer::Clock::now())) {
    wait_until(*due);
  } else {
    poll_window();
  }
}

// Sleeps in slices, so that Ctrl-C or closing the window ends even a long
// wait (a very low VGA_FPS) at once, and the window stays responsive.
void Machine::wait_until(FramePacer::Clock::time_point due) {
  for (;;) {
    check_break();
    poll_window();
    const auto now = FramePacer::Clock::now();
    if (now >= due) return;
    std::this_thread::sleep_until(std::min(due, now + kWaitSlice));
  }
}

void Machine::poll_window() {
  if (!window_) return;
  WindowInput input;
  window_->poll(input);
  if (!input.scan_codes.empty()) latest_scan_code_ = input.scan_codes.back();
  console_.insert(console_.end(), input.console_codes.begin(), input.console_codes.end());
  if (input.interrupt) {
    close_output();
    power_off_(128 + SIGINT);
  }
  if (input.quit) {
    close_output();
    power_off_(0);
  }
}

void Machine::look_at_keyboard() {
  check_break();
  poll_window();
  ++looks_;
  while (next_script_item_ < settings_.keys.size() && settings_.keys[next_script_item_].look <= looks_) {
    const ScriptItem& item = settings_.keys[next_script_item_++];
    if (!item.scan_codes.empty()) latest_scan_code_ = item.scan_codes.back();
    console_.insert(console_.end(), item.console_codes.begin(), item.console_codes.end());
  }
}

bool Machine::key_waiting() {
  look_at_keyboard();
  return !console_.empty();
}

std::uint8_t Machine::read_key() {
  while (console_.empty()) {
    check_break();
    if (!window_) {
      // Scripted keys arrive only at looks, and a wait is not one.
      fail("waiting for a key, but none can arrive without a window");
      return 0;
    }
    poll_window();
    if (console_.empty()) std::this_thread::sleep_for(kWaitSlice);
  }
  const std::uint8_t code = console_.front();
  console_.pop_front();
  return code;
}

}  // namespace pc
