#include "pc/sdl/window_output.h"

#include "pc/core/speed.h"

namespace pc {

void WindowOutput::enter_graphics(const Frame& cleared) {
  if (!window_) {
    window_ = Window::open(title(), vsync_, aspect_);
    window_->set_look(state_.look);
  }
  // A mode set on an open window clears what it shows, too.
  window_->show(cleared.pixels.data(), cleared.colours);
}

void WindowOutput::show(const Frame& frame) {
  if (window_) window_->show(frame.pixels.data(), frame.colours);
}

void WindowOutput::poll(Input& input) {
  if (window_) window_->poll(input);
}

void WindowOutput::state_changed(const MachineState& state) {
  const bool new_look = state.look != state_.look;
  state_ = state;
  if (!window_) return;
  window_->set_title(title());
  if (new_look) window_->set_look(state_.look);
}

std::string WindowOutput::title() const {
  std::string title = program_;
  if (!state_.note.empty()) {
    // For its few seconds a note takes the place of the picture's name and
    // the report, so that a narrow title bar still shows it; how to end the
    // program and the PC's state stay.
    title += " - " + state_.note;
  } else {
    if (!picture_name_.empty()) title += " - " + picture_name_;
    if (!state_.report.empty()) title += " - " + state_.report;
  }
  if (!end_key_.empty()) title += " - " + end_key_ + " to end";
  if (state_.paused) title += state_.paused_at > 0 ? " (paused at frame " + std::to_string(state_.paused_at) + ")" : " (paused)";
  if (state_.speed_step != 0) {
    title += " (at " + speed_name(state_.speed_step) + (state_.speed_step > 0 ? "x" : "") + " speed)";
  }
  if (state_.capturing) title += " (capturing)";
  return title;
}

}  // namespace pc
