// A preview of a converted picture: an animated GIF or PNG of the program that
// takes it (rotate a CEL, torvex a PCX) spinning it, made by the program
// itself, run headless beside this one, so it shows what the demo will.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/convert.h"

namespace pictures {

// Frames the program runs for a preview: four seconds at its 70 a second
// (a GIF keeps every other one, an animated PNG every one).
inline constexpr int kPreviewFrames = 280;

// The preview's bytes, `picture` being the CEL or PCX file's bytes,
// `programs` the folder rotate and torvex are in and `extension` the
// recording's kind as the programs name it (".gif" or ".apng"). Throws
// std::runtime_error with a one-line reason; leaves no file behind,
// even when a signal ends the process meanwhile.
std::vector<std::uint8_t> preview_animation(const std::vector<std::uint8_t>& picture, Target target,
                                            const std::filesystem::path& programs, const std::string& extension);

}  // namespace pictures
