// The recorder of one file in any capture format, at a blow-up: what
// VGA_RECORD=FILE and the capture key both make.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/core/capture_settings.h"
#include "pc/core/output.h"
#include "pc/files/compressed_frames.h"

namespace pc {

// A GifRecorder or an AvRecorder for `path`, refused now (Failure) as they
// refuse it. One that costs the drawing thread more than a copy of the
// frame (a blow-up, an encoder) works on a thread of its own
// (background_output.h).
std::unique_ptr<Output> make_recorder(CaptureFormat format, const std::string& path, Scale scale,
                                      std::function<std::string()> another_name = {});

// Gives `recorder` the `index`-th frame of `frames`, numbered `number`,
// as it is held, when the recorder queues its frames compressed (on a
// thread of its own): no unpacking, nor compressing again. False when it
// takes frames only unpacked, to be shown them so.
bool take_held(Output& recorder, const CompressedFrames& frames, std::size_t index, long number);

}  // namespace pc
