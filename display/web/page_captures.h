// The PC's own captures in a web page, for its screenshot and capture keys
// and the page's buttons: the desktop's (file_captures.h), made in the
// module's in-memory files; each complete file is handed to the page, which
// offers it as a download, and removed. Built only with Emscripten.
#pragma once

#include <string>

#include "display/files/file_captures.h"

namespace pc {

class PageCaptures : public FileCaptures {
 public:
  explicit PageCaptures(const std::string& program);
  ~PageCaptures() override;
};

}  // namespace pc
