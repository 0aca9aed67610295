#include "pc/desktop/dropped_photo.h"

#include "pc/desktop/converter_child.h"

namespace pc {

namespace {

// More than any reason the converter gives.
constexpr std::size_t kMostSaid = 64 * 1024;

}  // namespace

std::string convert_dropped(const std::string& converter, const std::string& photo, const std::string& picture) {
  os::ChildSetup setup = converter_child(converter, {"--force", "--", photo, picture});
  setup.output = os::Stream::null();
  os::Heard heard;
  try {
    heard = os::run_child(setup, {.most_errors = kMostSaid});
  } catch (const os::Failure& failure) {
    return failure.what();
  }
  if (heard.end.succeeded()) return "";
  // The converter's first line says why; its own name is not the user's.
  std::string line = heard.errors.substr(0, heard.errors.find('\n'));
  const std::string speaker = "mode13-picture: ";
  if (line.rfind(speaker, 0) == 0) line.erase(0, speaker.size());
  return line.empty() ? photo + ": could not be converted (mode13-picture " + heard.end.said() + ")" : line;
}

}  // namespace pc
