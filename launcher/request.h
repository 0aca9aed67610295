// What the launcher's command line asks for.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/programs.h"

namespace launcher {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Asked { run, help, version, list };

struct Request {
  Asked asked = Asked::run;
  // The program named, if any: a run without one is rotate's, and help
  // for a named program is its own.
  const Program* program = nullptr;
  std::optional<std::string> photo;
  bool captures_to_pictures = false;
};

// Reads `mode13 [OPTIONS] [PROGRAM] [PHOTO]` (--from-menu is looked for
// before, so that a wrong word is shown in its box too): a word alone that names no
// program is the photo, when it names a file or has an extension or a
// folder in it; after "--" every word is a name. Throws UsageError.
Request parse(const std::vector<std::string_view>& words);

}  // namespace launcher
