// The PC's own captures in a web page, for its screenshot and capture keys
// and the page's buttons: the desktop's (file_captures.h), made in the
// module's in-memory files, numbered as in a folder; each complete file is
// handed to the page, which offers it as a download, and emptied, its name
// kept taken. Their notes ("saved rotate-0001.png") go to the page's status
// line, through the machine's state as to a window's title. Built only with
// Emscripten.
#pragma once

#include <string>

#include "pc/files/file_captures.h"

namespace pc {

// The capture formats the module makes, GIF and APNG; a video would be the
// browser's to make. Throws Failure naming them for another.
void check_page_format(CaptureFormat format);

class PageCaptures : public FileCaptures {
 public:
  // The page's captures are in the format asked for (check_page_format),
  // at the size asked for; raw unless, as the page shows them.
  PageCaptures(const std::string& program, CaptureForm form);
  ~PageCaptures() override;

  // Completes a capture still running. Its note goes to the page itself:
  // the machine, finished with its outputs, shows none then, as a window
  // closed has no title left, but the page stays and says how it went.
  void finish() override;
  // Kept past the run too, for a screenshot after it.
  void recipe_changed(const SharedRecipe& recipe) override;
};

}  // namespace pc
