#include "machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "pc.h"
#include "png_file.h"
#include "window.h"

namespace pc {

Machine::Machine(std::string program, Settings settings, PowerOff power_off)
    : program_(std::move(program)), settings_(std::move(settings)), power_off_(std::move(power_off)) {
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
  if (break_requested()) {
    close_output();
    power_off_(130);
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
      window_ = Window::open(program_, why);
      if (!window_) {
        fail("cannot open a window (" + why + "); set VGA_HEADLESS=1 to run without one");
        return;
      }
      window_->show(frame_.data(), colours_.expanded());
    }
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
  pace();
  poll_window();
}

void Machine::pace() {
  const double rate = settings_.presents_per_second();
  const auto now = std::chrono::steady_clock::now();
  if (rate <= 0) {
    last_present_ = now;
    return;
  }
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / rate));
  const auto due = last_present_ + period;
  if (now < due) {
    std::this_thread::sleep_until(due);
    last_present_ = due;
  } else {
    last_present_ = now;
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
    power_off_(130);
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
    if (console_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::uint8_t code = console_.front();
  console_.pop_front();
  return code;
}

}  // namespace pc
