#include "display/files/file_captures.h"

#include "display/core/text.h"
#include "display/files/gif_recorder.h"
#include "display/files/numbered_file.h"
#include "display/files/png_file.h"

namespace pc {

FolderDelivery::FolderDelivery(std::string program, std::string folder)
    : program_(std::move(program)), folder_(std::move(folder)) {}

void FolderDelivery::started(const std::string& path) { pc::say(program_, "capturing to " + path); }

void FolderDelivery::complete(CaptureKind kind, const std::string& path) {
  pc::say(program_, (kind == CaptureKind::screenshot ? "screenshot saved as " : "capture saved as ") + path);
}

FileCaptures::FileCaptures(std::string program, const std::string& folder, Recorder recorder)
    : FileCaptures(program, std::make_unique<FolderDelivery>(program, folder), std::move(recorder)) {}

FileCaptures::FileCaptures(std::string program, std::unique_ptr<CaptureDelivery> delivery, Recorder recorder)
    : program_(std::move(program)), delivery_(std::move(delivery)), recorder_(std::move(recorder)) {
  // A name taken while the capture ran (another run's capture, say) moves
  // it on to the next number free, so it is not lost.
  if (!recorder_) {
    recorder_ = [this](const std::string& path) {
      return std::make_unique<GifRecorder>(path, [this] { return capture_path_ = next_free(".gif"); });
    };
  }
}

void FileCaptures::say(const std::string& line) const { pc::say(program_, line); }

std::string FileCaptures::next_free(const std::string& extension) const {
  return free_numbered_name(delivery_->folder(), program_, extension);
}

void FileCaptures::shoot(const Frame& frame) {
  try {
    const std::string path = next_free(".png");
    write_indexed_png(path, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, true);
    delivery_->complete(CaptureKind::screenshot, path);
  } catch (const Failure& failure) {
    say(std::string("screenshot: ") + failure.what());  // the run goes on without it
  }
}

void FileCaptures::toggle() {
  if (capture_) {
    stop(nullptr);
  } else {
    start();
  }
}

void FileCaptures::start() {
  try {
    std::string path = next_free(".gif");
    capture_ = recorder_(path);
    capture_path_ = std::move(path);
    delivery_->started(capture_path_);
  } catch (const Failure& failure) {
    say(std::string("capture: ") + failure.what());
  }
}

void FileCaptures::stop(const std::string* failure) {
  const std::unique_ptr<Output> capture = std::move(capture_);
  if (failure) {
    say("capture: " + *failure);
    return;
  }
  try {
    capture->finish();
    delivery_->complete(CaptureKind::capture, capture_path_);
  } catch (const Failure& error) {
    say(std::string("capture: ") + error.what());
  }
}

void FileCaptures::feed(void (Output::*call)(const Frame&), const Frame& frame) {
  if (!capture_) return;
  try {
    (*capture_.*call)(frame);
  } catch (const Failure& error) {
    // A capture is the user's own, taken on the side: it ends, the run goes
    // on.
    const std::string why = error.what();
    stop(&why);
  }
}

void FileCaptures::enter_graphics(const Frame& cleared) { feed(&Output::enter_graphics, cleared); }

void FileCaptures::show(const Frame& frame) { feed(&Output::show, frame); }

void FileCaptures::finish() {
  if (capture_) stop(nullptr);
}

}  // namespace pc
