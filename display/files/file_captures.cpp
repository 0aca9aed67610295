/*
 * Takes screenshots, runs at most one capture at a time and reports how each went. capture_ holds
 * the state: toggle() starts a capture when it is null and stops the running one otherwise, and
 * feed() passes it the frames in between. A Failure from a writer or recorder becomes a line on
 * standard error and a note. The delivery supplies the folder and is told of each completed file.
 */
#include "display/files/file_captures.h"

#include <cstdlib>
#include <filesystem>

#include "display/core/text.h"
#include "display/files/blow_up.h"
#include "display/files/recorders.h"
#include "display/files/numbered_file.h"
#include "display/files/png_file.h"

namespace pc {

FolderDelivery::FolderDelivery(std::string program, std::string folder)
    : program_(std::move(program)), folder_(std::move(folder)) {}

// The folder as messages show it: absolute, without a closing slash, the home folder shortened to
// ~. If no absolute path can be made, it comes back as given.
std::string FolderDelivery::place() const {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(folder_.empty() ? "." : folder_, error);
  if (error) return folder_;
  std::string shown = whole.lexically_normal().string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  const char* const home_variable = std::getenv("HOME");
  std::string home = home_variable ? home_variable : "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // The home part must end at a slash or at the end of the path: with HOME=/home/ann,
  // /home/ann/pics becomes ~/pics, but /home/annex stays whole.
  if (home.size() > 1 && shown.compare(0, home.size(), home) == 0 &&
      (shown.size() == home.size() || shown[home.size()] == '/')) {
    shown.replace(0, home.size(), "~");
  }
  return shown;
}

void FolderDelivery::started(const std::string& path) { pc::say(program_, "capturing to " + path); }

void FolderDelivery::complete(CaptureKind kind, const std::string& path) {
  pc::say(program_, (kind == CaptureKind::screenshot ? "screenshot saved as " : "capture saved as ") + path);
}

// The program name is copied into both arguments, not moved, as the order in which they are
// evaluated is unspecified.
FileCaptures::FileCaptures(std::string program, const std::string& folder, Recorder recorder, CaptureForm form)
    : FileCaptures(program, std::make_unique<FolderDelivery>(program, folder), std::move(recorder), form) {}

FileCaptures::FileCaptures(std::string program, std::unique_ptr<CaptureDelivery> delivery, Recorder recorder,
                           CaptureForm form)
    : program_(std::move(program)), delivery_(std::move(delivery)), recorder_(std::move(recorder)), form_(form) {
  // A name taken while the capture ran (another run's capture, say) moves
  // it on to the next number free, so it is not lost.
  if (!recorder_) {
    // The callback stores the name it picks in capture_path_, so the closing messages name the new
    // file.
    recorder_ = [this](const std::string& path) {
      return make_recorder(form_.format, path, form_.scale,
                           [this] { return capture_path_ = next_free(extension_of(form_.format)); });
    };
  }
}

void FileCaptures::note_file(const std::string& done, const std::string& path) const {
  const std::string place = delivery_->place();
  note(done + " " + std::filesystem::path(path).filename().string() + (place.empty() ? "" : " in " + place));
}

// The terminal gets the whole message, the note a shorter one: for path a-0001.png and message
// "a-0001.png: disk full", the note ends in "disk full". If no name was found, the path is empty
// and the note keeps the message whole.
void FileCaptures::fail(const char* topic, const std::string& what, const std::string& path,
                        const std::string& message) const {
  pc::say(program_, topic + (": " + message));
  // A file's failure is "PATH: WHY"; the note names the folder alone, the
  // file never having been made.
  const std::string prefix = path + ": ";
  if (path.empty() || message.compare(0, prefix.size(), prefix) != 0) {
    note(what + ": " + message);
    return;
  }
  const std::string place = delivery_->place();
  note(what + (place.empty() ? "" : " in " + place) + ": " + message.substr(prefix.size()));
}

std::string FileCaptures::next_free(const std::string& extension) const {
  return free_numbered_name(delivery_->folder(), program_, extension);
}

void FileCaptures::shoot(const Frame& frame) {
  std::string path;
  try {
    path = next_free(".png");
    if (form_.scale == Scale{}) {
      write_indexed_png(path, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, true);
    } else {
      // Palette indices are enlarged, not colours, so the frame's colour table still fits; an
      // across of 2 turns 320 columns into 640.
      const auto big = blown_up(frame.pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, form_.scale);
      write_indexed_png(path, big.data(), kScreenWidth * form_.scale.across, kScreenHeight * form_.scale.down,
                        frame.colours, false);
    }
  } catch (const Failure& failure) {
    fail("screenshot", "screenshot not saved", path, failure.what());  // the run goes on without it
    return;
  }
  // Noted before the delivery takes the file (a page's removes it).
  note_file("saved", path);
  delivery_->complete(CaptureKind::screenshot, path);
}

void FileCaptures::toggle() {
  if (capture_) {
    stop(nullptr);
  } else {
    start();
  }
}

void FileCaptures::start() {
  std::string path;
  try {
    path = next_free(extension_of(form_.format));
    // If this throws, capture_ stays null and the next toggle() tries afresh.
    capture_ = recorder_(path);
  } catch (const Failure& failure) {
    fail("capture", "capture not started", path, failure.what());
    return;
  }
  capture_path_ = std::move(path);
  delivery_->started(capture_path_);
  note_file("capturing to", capture_path_);
}

void FileCaptures::stop(const std::string* failure) {
  // Moved out first, so however this ends no capture is left running. After a failure it is
  // destroyed without finish(), which by Output's rule leaves nothing half-made.
  const std::unique_ptr<Output> capture = std::move(capture_);
  if (failure) {
    fail("capture", "capture not saved", capture_path_, *failure);
    return;
  }
  try {
    capture->finish();
  } catch (const Failure& error) {
    fail("capture", "capture not saved", capture_path_, error.what());
    return;
  }
  note_file("saved", capture_path_);
  delivery_->complete(CaptureKind::capture, capture_path_);
}

// The call goes through a pointer to a virtual member, so the recorder's own override runs.
// Without a capture the frame is ignored.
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

// A capture still running at the end is completed as if its key had been pressed.
void FileCaptures::finish() {
  if (capture_) stop(nullptr);
}

}  // namespace pc
