// The photo converter run for a photo the user gave, named on the
// launcher's command line or dropped on the window: one way for both.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

#include "os/child_process.h"

namespace pc {

// `converter` run with `arguments`, its standard error piped, for its
// reasons. It must not outlive the one that asked: a SIGTERM to that one
// alone (a desktop ending its session, `kill`) would leave it converting
// into a folder already removed, and talking to a terminal that has moved on.
inline os::ChildSetup converter_child(const std::string& converter, std::vector<std::string> arguments) {
  os::ChildSetup setup;
  setup.program = converter;
  setup.arguments = std::move(arguments);
  setup.errors = os::Stream::piped();
  setup.death_signal = SIGTERM;
  return setup;
}

}  // namespace pc
