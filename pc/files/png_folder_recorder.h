// VGA_RECORD=DIR/: every present also goes to DIR/frame-000001.png, ...,
// each an 8-bit indexed PNG with the colour table of that moment, each a new
// file that appears whole (os/atomic_file.h), its bytes on the disk before its
// name; blown up as VGA_CAPTURE_SIZE asks (blow_up.h), 320 x 200 unless.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pc/core/capture_settings.h"
#include "pc/core/output.h"

namespace pc {

class PngFolderRecorder : public Output {
 public:
  // Makes the folder when it is missing, and holds it for this run: the
  // run that makes a level is the run that holds the folder. When the run
  // shows no frame, the levels it made are taken away again if they hold
  // nothing; a run refused made none. Throws Failure when it cannot be made or
  // written, when another run records into it, or when it already holds
  // frames of an earlier run: two runs' frames must not mix.
  explicit PngFolderRecorder(std::string folder, Scale scale = {});
  ~PngFolderRecorder() override;
  PngFolderRecorder(const PngFolderRecorder&) = delete;
  PngFolderRecorder& operator=(const PngFolderRecorder&) = delete;

  void show(const Frame& frame) override;
  // Each frame carries its recipe, as a still that starts at it.
  void recipe_changed(const SharedRecipe& recipe) override { recipe_ = recipe; }
  // The frames' names made to last a crash of the machine.
  void finish() override;

 private:
  // False when a level vanished or appeared meanwhile and the making is to
  // be tried again; on the last try that is a Failure too.
  bool make_levels(bool last_attempt);
  bool hold_folder(bool last_attempt);
  void remove_made_folders();

  std::string folder_;  // ends with '/'
  Scale scale_;
  int folder_lock_ = -1;  // the folder, open and locked while recording
  std::vector<std::filesystem::path> made_folders_;  // made by this run itself, deepest first
  bool shown_a_frame_ = false;
  SharedRecipe recipe_;
  long first_ = 0;  // the number of the first frame shown
};

}  // namespace pc
