// The PC's own captures as files: screenshots as PROGRAM-0001.png, ...,
// and GIF captures as PROGRAM-0001.gif, ..., each under the first number
// not yet taken in its folder. The rules are the same wherever they run: a
// capture takes the frames from the next one on until it is stopped, a
// failure ends only that capture or screenshot (said in one line on
// standard error) and the run goes on, and a capture still running at the
// end is completed. Each start, file saved and failure is also a short
// note for the user (see Captures), naming the file and its folder: "saved
// rotate-0001.png in ~/Pictures", "screenshot not saved in ~/Pictures:
// Permission denied". Where the files are made, and what becomes of each
// once complete, is its delivery's: the desktop's is a folder, each file
// named on standard error; a web page's, the module's in-memory files
// handed to the page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/core/capture_settings.h"
#include "pc/core/captures.h"
#include "pc/files/compressed_frames.h"

namespace pc {

enum class CaptureKind { screenshot, capture };

class CaptureDelivery {
 public:
  virtual ~CaptureDelivery() = default;
  // Where the files are made: empty for the current folder, or ending
  // with '/'.
  virtual const std::string& folder() const = 0;
  // That folder as a note names it; empty to name none.
  virtual std::string place() const { return {}; }
  // A capture into `path` has started.
  virtual void started(const std::string& path) = 0;
  // The file `path` is complete (a failed one leaves nothing behind).
  virtual void complete(CaptureKind kind, const std::string& path) = 0;
};

// The desktop's: files in `folder` (see FileCaptures), each said on
// standard error as it starts and as it is saved.
class FolderDelivery : public CaptureDelivery {
 public:
  FolderDelivery(std::string program, std::string folder);
  const std::string& folder() const override { return folder_; }
  // The whole folder, the home folder shown as "~".
  std::string place() const override;
  void started(const std::string& path) override;
  void complete(CaptureKind kind, const std::string& path) override;

 private:
  std::string program_;
  std::string folder_;
};

// What the keys' files are made as: the capture key's format, and the
// blow-up of screenshots and captures alike; and how many seconds of the
// last frames are kept for the replay key (0: none).
struct CaptureForm {
  CaptureFormat format = CaptureFormat::gif;
  Scale scale{};
  int replay_seconds = 0;
};

// The most the frames kept for a replay may take: at 70 a second, 10
// seconds of a frame that compresses badly still fit.
inline constexpr std::size_t kReplayBytes = 64u << 20;

class FileCaptures : public Captures {
 public:
  // Makes the recorder of a capture into the file at `path`, a name free
  // when the capture starts (see numbered_file.h).
  using Recorder = std::function<std::unique_ptr<Output>(const std::string& path)>;
  // By default a capture is the recorder of `form` (recorders.h).
  FileCaptures(std::string program, std::unique_ptr<CaptureDelivery> delivery, Recorder recorder = {},
               CaptureForm form = {});
  // The desktop's captures, into `folder` (empty, or ending with '/').
  explicit FileCaptures(std::string program, const std::string& folder = "", Recorder recorder = {},
                        CaptureForm form = {});
  FileCaptures(const FileCaptures&) = delete;  // the recorder made here holds `this`
  FileCaptures& operator=(const FileCaptures&) = delete;

  // An indexed PNG of the frame in its own colours, blown up as the form
  // says; at 320 x 200, marked with the 5:6 pixel aspect.
  void shoot(const Frame& frame) override;
  void toggle() override;
  bool capturing() const override { return capture_ != nullptr; }
  // The frames kept are handed to a capture made on a thread of its own
  // (in a web page, at once), so the run goes on at its pace; kept again
  // from the next frame on. Said as a capture is: notes when it starts
  // and when its file is saved, or why not.
  void save_replay() override;
  void poll() override {
    if (!saves_.empty()) collect_saves(false);
  }
  // The size of the screenshots and captures from now on (one running
  // keeps its own).
  void set_scale(Scale scale) { form_.scale = scale; }
  // The frames kept now, oldest first.
  const CompressedFrames& kept() const { return recent_; }

  void enter_graphics(const Frame& cleared) override;
  void show(const Frame& frame) override;
  // Each screenshot and capture carries it (a running capture is told).
  void recipe_changed(const SharedRecipe& recipe) override;
  // Stops a capture still running, as its key would, and waits for the
  // replays being saved.
  void finish() override;
  ~FileCaptures() override;

 private:
  void start();
  // Ends the capture: completes its file, or, after `failure`, only says so.
  void stop(const std::string* failure);
  // Gives the capture, if one runs, what `call` does to it.
  void feed(const std::function<void(Output&)>& call);
  // The note on a file at `path`, said to be `done` ("saved") in its folder.
  void note_file(const std::string& done, const std::string& path) const;
  // A failure of `what` ("screenshot not saved") for the file at `path`:
  // the line on standard error as "TOPIC: MESSAGE", and the note.
  void fail(const char* topic, const std::string& what, const std::string& path, const std::string& message) const;
  std::string next_free(const std::string& extension) const;
  // Keeps `frame` for the replay; whether it was.
  bool keep(const Frame& frame);
  // Says how each replay saved since the last look went.
  void collect_saves(bool wait);

  // A file completed on a thread of its own: a replay, or a capture whose
  // encoder has frames still to work through.
  struct Pending;
  void complete_on_the_side(std::unique_ptr<Pending> pending, std::function<void(Pending&)> work);

  std::string program_;
  std::unique_ptr<CaptureDelivery> delivery_;
  Recorder recorder_;
  CaptureForm form_;
  std::unique_ptr<Output> capture_;  // while a capture runs
  std::string capture_path_;
  // The name the capture takes at its end, which its recorder may change
  // (made during the capture), on whichever thread completes it.
  std::shared_ptr<std::string> capture_name_;
  CompressedFrames recent_;
  std::size_t replay_frames_ = 0;
  std::vector<std::unique_ptr<Pending>> saves_;
  SharedRecipe recipe_;
};

}  // namespace pc
