// Lets the page check each of its settings on its own, with the machine's
// own reader, so that every malformed one can be named at once.
#include <emscripten.h>

#include <cstring>
#include <string>

#include "pc/core/failure.h"
#include "pc/core/settings.h"
#include "pc/web/page_captures.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* setting_error(const char* name, const char* value) {
  static std::string error;
  error.clear();
  try {
    const pc::Settings settings =
        pc::read_settings([&](const char* asked) { return std::strcmp(asked, name) == 0 ? value : nullptr; });
    pc::check_page_format(settings.capture.format);
  } catch (const pc::Failure& malformed) {
    error = malformed.what();
  }
  return error.c_str();
}
