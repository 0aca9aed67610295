#include "pc/files/recorders.h"

#include "pc/files/gif_recorder.h"
#ifdef MODE13_FFMPEG
#include "pc/files/av_recorder.h"
#include "pc/files/background_output.h"
#endif

namespace pc {

std::unique_ptr<Output> make_recorder(CaptureFormat format, const std::string& path, Scale scale,
                                      std::function<std::string()> another_name) {
#ifdef MODE13_FFMPEG
  if (format == CaptureFormat::gif) {
    auto gif = std::make_unique<GifRecorder>(path, std::move(another_name), scale);
    if (scale == Scale{}) return gif;
    return std::make_unique<BackgroundOutput>(std::move(gif));
  }
  // An encoder that falls behind (an APNG at 4:3 takes longer than a
  // frame's time) catches up from the queue.
  return std::make_unique<BackgroundOutput>(std::make_unique<AvRecorder>(path, format, scale, std::move(another_name)));
#else
  // A web page has no threads to spare nor FFmpeg: it makes its GIFs here,
  // and its other formats in the browser.
  if (format != CaptureFormat::gif) throw Failure(std::string(name_of(format)) + " is made by the page itself");
  return std::make_unique<GifRecorder>(path, std::move(another_name), scale);
#endif
}

bool take_held(Output& recorder, const CompressedFrames& frames, std::size_t index, long number) {
#ifdef MODE13_FFMPEG
  if (auto* const queued = dynamic_cast<BackgroundOutput*>(&recorder)) {
    queued->show_held(frames, index, number);
    return true;
  }
#else
  (void)recorder, (void)frames, (void)index, (void)number;
#endif
  return false;
}

}  // namespace pc
