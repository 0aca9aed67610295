#include "pc/files/file_captures.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "pc/core/text.h"
#include "pc/files/blow_up.h"
#include "pc/files/recorders.h"
#include "pc/files/numbered_file.h"
#include "pc/files/png_file.h"
#include "pc/files/recipe_text.h"

namespace pc {

FolderDelivery::FolderDelivery(std::string program, std::string folder)
    : program_(std::move(program)), folder_(std::move(folder)) {}

std::string FolderDelivery::place() const {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(folder_.empty() ? "." : folder_, error);
  if (error) return folder_;
  std::string shown = whole.lexically_normal().string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  const char* const home_variable = std::getenv("HOME");
  std::string home = home_variable ? home_variable : "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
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

FileCaptures::FileCaptures(std::string program, const std::string& folder, Recorder recorder, CaptureForm form)
    : FileCaptures(program, std::make_unique<FolderDelivery>(program, folder), std::move(recorder), form) {}

// A file on its way to its name on a thread of its own (in a web page,
// which has none to spare, at once); said once done, at a frame.
struct FileCaptures::Pending {
  // The name it takes: another, should this one be taken meanwhile.
  std::shared_ptr<std::string> name = std::make_shared<std::string>();
  std::optional<std::string> failure;
  std::atomic<bool> done{false};
#ifndef __EMSCRIPTEN__
  std::thread worker;
#endif
};

namespace {

// The frames kept, written by a recorder of the capture format.
void write_replay(const CompressedFrames& frames, const CaptureForm& form, const std::string& path,
                  const std::function<std::string()>& another, const SharedRecipe& recipe) {
  const auto recorder = make_recorder(form.format, path, form.scale, another);
  if (recipe) recorder->recipe_changed(recipe);
  HeldFrame frame;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const long number = static_cast<long>(i) + 1;
    if (take_held(*recorder, frames, i, number)) continue;
    frames.get(i, frame);
    frame.number = number;
    recorder->show(frame.frame());
  }
  recorder->finish();
}

}  // namespace

FileCaptures::FileCaptures(std::string program, std::unique_ptr<CaptureDelivery> delivery, Recorder recorder,
                           CaptureForm form)
    : program_(std::move(program)),
      delivery_(std::move(delivery)),
      recorder_(std::move(recorder)),
      form_(form),
      replay_frames_(static_cast<std::size_t>(std::lround(form.replay_seconds * 70.086))) {
  // A name taken while the capture ran (another run's capture, say) moves
  // it on to the next number free, so it is not lost.
  if (!recorder_) {
    recorder_ = [this](const std::string& path) {
      return make_recorder(form_.format, path, form_.scale,
                           [this, name = capture_name_] { return *name = next_free(extension_of(form_.format)); });
    };
  }
}

void FileCaptures::note_file(const std::string& done, const std::string& path) const {
  const std::string place = delivery_->place();
  note(done + " " + std::filesystem::path(path).filename().string() + (place.empty() ? "" : " in " + place));
}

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
    // Before the first frame there is no moment to start at.
    const std::string recipe =
        recipe_ && frame.number > 0 ? recipe_text(starting_at(*recipe_, frame.number, true)) : std::string();
    constexpr auto sync = os::AtomicFile::Sync::file_and_name;
    if (form_.scale == Scale{}) {
      write_indexed_png(path, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.colours, true, sync, recipe);
    } else {
      const auto big = blown_up(frame.pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, form_.scale);
      write_indexed_png(path, big.data(), kScreenWidth * form_.scale.across, kScreenHeight * form_.scale.down,
                        frame.colours, false, sync, recipe);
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
    capture_name_ = std::make_shared<std::string>(path);
    capture_ = recorder_(path);
    if (recipe_) capture_->recipe_changed(recipe_);
  } catch (const Failure& failure) {
    fail("capture", "capture not started", path, failure.what());
    return;
  }
  capture_path_ = std::move(path);
  delivery_->started(capture_path_);
  note_file("capturing to", capture_path_);
}

void FileCaptures::stop(const std::string* failure) {
  std::shared_ptr<Output> capture = std::move(capture_);
  if (failure) {
    fail("capture", "capture not saved", capture_path_, *failure);
    return;
  }
  if (capture->finishes_slowly()) {
    // The run goes on meanwhile, at its pace; the capture is said saved
    // once it is.
    auto pending = std::make_unique<Pending>();
    pending->name = capture_name_;
    complete_on_the_side(std::move(pending), [capture](Pending&) { capture->finish(); });
    return;
  }
  try {
    capture->finish();
  } catch (const Failure& error) {
    fail("capture", "capture not saved", capture_path_, error.what());
    return;
  }
  if (capture_name_ && capture_name_->size()) capture_path_ = *capture_name_;
  note_file("saved", capture_path_);
  delivery_->complete(CaptureKind::capture, capture_path_);
}

void FileCaptures::complete_on_the_side(std::unique_ptr<Pending> pending, std::function<void(Pending&)> work) {
  Pending* const on = pending.get();
  const auto run = [on, work = std::move(work)] {
    try {
      work(*on);
    } catch (const Failure& error) {
      on->failure = error.what();
    }
    on->done = true;
  };
#ifndef __EMSCRIPTEN__
  on->worker = std::thread(run);
#else
  run();
#endif
  saves_.push_back(std::move(pending));
}

void FileCaptures::feed(const std::function<void(Output&)>& call) {
  if (!capture_) return;
  try {
    call(*capture_);
  } catch (const Failure& error) {
    // A capture is the user's own, taken on the side: it ends, the run goes
    // on.
    const std::string why = error.what();
    stop(&why);
  }
}

void FileCaptures::recipe_changed(const SharedRecipe& recipe) {
  recipe_ = recipe;
  if (capture_) capture_->recipe_changed(recipe);
}

void FileCaptures::enter_graphics(const Frame& cleared) {
  feed([&](Output& capture) { capture.enter_graphics(cleared); });
}

void FileCaptures::show(const Frame& frame) {
  const bool kept = keep(frame);
  // A capture whose encoder works from a queue of compressed frames takes
  // the one just kept, rather than compressing the frame again.
  feed([&](Output& capture) {
    if (!kept || !take_held(capture, recent_, recent_.size() - 1, frame.number)) capture.show(frame);
  });
}

bool FileCaptures::keep(const Frame& frame) {
  if (replay_frames_ == 0) return false;
  try {
    recent_.push(frame);
  } catch (const Failure&) {
    recent_.clear();  // no memory for them: the replay starts again from the next frame
    return false;
  }
  while (recent_.size() > replay_frames_ || recent_.bytes() > kReplayBytes) recent_.pop_front();
  return !recent_.empty();
}

void FileCaptures::save_replay() {
  if (recent_.empty()) {
    note(replay_frames_ == 0 ? "no replay: VGA_REPLAY_SECONDS is 0" : "no replay: no frames kept yet");
    return;
  }
  auto save = std::make_unique<Pending>();
  const std::string extension = extension_of(form_.format);
  try {
    *save->name = next_free(extension);
  } catch (const Failure& failure) {
    fail("replay", "replay not saved", "", failure.what());
    return;
  }
  // The frames go with it; the next replay keeps them again from now.
  auto frames = std::make_shared<CompressedFrames>(std::move(recent_));
  recent_.clear();
  delivery_->started(*save->name);
  note_file("saving the last seconds to", *save->name);
  const std::string path = *save->name;
  SharedRecipe recipe;
  if (recipe_) recipe = std::make_shared<Recipe>(starting_at(*recipe_, frames->number(0)));
  complete_on_the_side(std::move(save), [this, frames, form = form_, path, extension, recipe](Pending& on) {
    write_replay(
        *frames, form, path, [this, name = on.name, extension] { return *name = next_free(extension); }, recipe);
  });
}

void FileCaptures::collect_saves(bool wait) {
  for (auto it = saves_.begin(); it != saves_.end();) {
    Pending& save = **it;
    if (!wait && !save.done) {
      ++it;
      continue;
    }
#ifndef __EMSCRIPTEN__
    if (save.worker.joinable()) save.worker.join();
#endif
    if (save.failure) {
      fail("capture", "capture not saved", *save.name, *save.failure);
    } else {
      note_file("saved", *save.name);
      delivery_->complete(CaptureKind::capture, *save.name);
    }
    it = saves_.erase(it);
  }
}

void FileCaptures::finish() {
  if (capture_) stop(nullptr);
  collect_saves(true);
}

FileCaptures::~FileCaptures() {
#ifndef __EMSCRIPTEN__
  for (auto& save : saves_) {
    if (save->worker.joinable()) save->worker.join();
  }
#endif
}

}  // namespace pc
