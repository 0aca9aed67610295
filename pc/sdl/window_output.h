// The window as one of the PC's outputs and its key source: it opens with
// mode 13h, closes with text mode or at the end, and names in its title the
// program, the photo its picture was made from, what it reported, how to
// end it and the PC's state: "rotate - cmyk.jpg - release Esc to end",
// "torvex - texture.PCX: could not be opened: ... - type q to end (paused)";
// while the PC shows a note, the note in place of the photo and the report:
// "rotate - saved rotate-0001.png in ~/Pictures - release Esc to end
// (capturing)"; paused, the
// frame shown ("(paused at frame 120)"), and a speed other than the PC's own
// ("(at 1/4 speed)").
#pragma once

#include <memory>
#include <string>

#include "pc/core/key_source.h"
#include "pc/core/output.h"
#include "pc/sdl/window.h"

namespace pc {

class WindowOutput : public Output, public KeySource {
 public:
  // `end_key` says what ends the program ("release Esc"; empty: nothing
  // to say), `picture_name` the photo shown (empty: none named). With
  // `vsync` the presents keep in step with the host display.
  WindowOutput(std::string program, std::string end_key, std::string picture_name, bool vsync, Aspect aspect)
      : program_(std::move(program)),
        end_key_(std::move(end_key)),
        picture_name_(std::move(picture_name)),
        vsync_(vsync),
        aspect_(aspect) {}

  void enter_graphics(const Frame& cleared) override;
  void enter_text() override { window_.reset(); }
  void show(const Frame& frame) override;
  void show_again(const Frame& frame) override { show(frame); }
  void poll(Input& input) override;
  bool takes_keys() const override { return window_ != nullptr; }
  void state_changed(const MachineState& state) override;
  void finish() override { window_.reset(); }

 private:
  std::string title() const;

  std::string program_;
  std::string end_key_;
  std::string picture_name_;
  bool vsync_;
  Aspect aspect_;
  MachineState state_;
  std::unique_ptr<Window> window_;
};

}  // namespace pc
