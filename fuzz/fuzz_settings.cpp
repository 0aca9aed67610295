// The VGA_* settings and the key script: parsed as the machine reads its
// environment, then delivered to a headless machine at looks and presents.
// An input is lines of NAME=VALUE; a name not given is unset.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"

namespace {

std::vector<std::pair<std::string, std::string>> read_lines(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The environment cannot hold a NUL; the first one ends the input.
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::find(data, data + size, std::uint8_t{0}) - data);
  const auto lines = read_lines(text);
  const pc::Environment env = [&lines](const char* name) -> const char* {
    for (const auto& [key, value] : lines) {
      if (key == name) return value.c_str();
    }
    return nullptr;
  };

  pc::Settings settings;
  try {
    settings = pc::read_settings(env);
  } catch (const pc::Failure& refused) {
    // A refusal is one line that names the setting.
    const std::string error = refused.what();
    if (error.empty() || error.find('\n') != std::string::npos || error.rfind("VGA_", 0) != 0) std::abort();
    return 0;
  }

  // Headless, unpaced and with no outputs (the recorders have targets of
  // their own): the rest is delivered as it is.
  settings.headless = true;
  settings.fps = 0.0;
  settings.capture.record = {};
  long last_look = 1;
  for (const pc::ScriptItem& item : settings.keys) last_look = std::max(last_look, item.look);
  const std::optional<long> frames = settings.frames;

  pc::Machine machine("fuzz", std::move(settings), {});
  static std::array<std::uint8_t, 64000> picture{};
  try {
    machine.video_bios(0x0013);
    const long looks = std::min(last_look + 1, 2000L);
    for (long n = 0; n < looks; ++n) {
      if (n % 2 == 0) {
        (void)machine.port_in(0x60);
      } else if (machine.key_waiting()) {
        (void)machine.read_key();
      }
      // A few presents reach VGA_FRAMES's small counts; more would only cost.
      if (n < 4 || n % 256 == 0) machine.block_copy(machine.frame_memory(), picture.data(), picture.size());
    }
    while (machine.key_waiting()) (void)machine.read_key();
  } catch (const pc::SwitchOff& off) {
    if (off.status != 0 || !frames || machine.presents() != *frames) std::abort();
  }
  if (frames && machine.presents() > *frames) std::abort();
  return 0;
}
