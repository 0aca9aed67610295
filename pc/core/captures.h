// The PC's own pictures, asked for by its screenshot and capture keys: an
// output like the others (it is shown every frame, last, and finished at
// the end), which the machine also commands. Its files are the user's, taken
// on the side: it says how each went, and a failure never ends the run.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "pc/core/output.h"

namespace pc {

class Captures : public Output {
 public:
  // Takes a note for the user, a few words on how a screenshot or capture
  // went ("saved rotate-0001.png in ~/Pictures"), beside what the captures
  // say on standard error.
  using Note = std::function<void(const std::string&)>;

  // A screenshot of `frame`.
  virtual void shoot(const Frame& frame) = 0;
  // Starts a capture of the frames from the next one on, or stops the one
  // running and completes its file.
  virtual void toggle() = 0;
  virtual bool capturing() const = 0;
  // Writes the frames kept of the last seconds as a capture; none kept:
  // only a note says so.
  virtual void save_replay() {}
  // Looked at with every poll of the keys, paused too: files completed on
  // the side since are said then.
  virtual void poll() {}

  // Where the notes go: the machine that holds the captures, which shows
  // them a while in the state its outputs are told. None: they are dropped.
  void notes_to(Note note) { note_ = std::move(note); }

 protected:
  void note(const std::string& line) const {
    if (note_) note_(line);
  }

 private:
  Note note_;
};

}  // namespace pc
