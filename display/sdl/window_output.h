// The window as one of the PC's outputs and its key source: it opens with
// mode 13h, closes with text mode or at the end, and names the program and
// the PC's state in its title.
#pragma once

#include <memory>
#include <string>

#include "display/core/key_source.h"
#include "display/core/output.h"
#include "display/sdl/window.h"

namespace pc {

class WindowOutput : public Output, public KeySource {
 public:
  // With `vsync` the presents keep in step with the host display.
  WindowOutput(std::string program, bool vsync) : program_(std::move(program)), vsync_(vsync) {}

  void enter_graphics(const Frame& cleared) override;
  void enter_text() override { window_.reset(); }
  void show(const Frame& frame) override;
  void poll(Input& input) override;
  bool takes_keys() const override { return window_ != nullptr; }
  void state_changed(const MachineState& state) override;
  void finish() override { window_.reset(); }

 private:
  std::string title() const;

  std::string program_;
  bool vsync_;
  MachineState state_;
  std::unique_ptr<Window> window_;
};

}  // namespace pc
