#include "display/files/gif_writer.h"

#include <gif_lib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "display/core/output.h"

namespace pc {

namespace {

int write_to_file(GifFileType* gif, const GifByteType* data, int count) {
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(count), file));
}

// giflib keeps its own copy of a colour map; this one lives for one call.
struct ColourMap {
  explicit ColourMap(const Palette& palette) : map(GifMakeMapObject(256, nullptr)) {
    if (!map) return;
    for (int i = 0; i < 256; ++i) map->Colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
  ColorMapObject* map;
};

std::string temporary_pattern(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".partial-XXXXXX";
}

}  // namespace

GifWriter::GifWriter(std::string path, int width, int height, const Palette& global)
    : path_(std::move(path)), temporary_(temporary_pattern(path_)) {
  const int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    throw Failure(path_ + ": " + std::strerror(errno));
  }
  // mkstemp makes the file for its owner alone; the recording is an
  // ordinary file, made as any other would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    fail(std::strerror(errno));
  }
  int error = 0;
  gif_ = EGifOpen(file_, write_to_file, &error);
  if (!gif_) fail(GifErrorString(error));
  EGifSetGifVersion(gif_, true);
  // The screen's pixels are 5 wide to 6 tall: (38 + 15) / 64 is the nearest
  // width-to-height ratio a GIF can state, for the viewers that heed it.
  gif_->AspectByte = 38;
  const ColourMap map(global);
  if (!map.map || EGifPutScreenDesc(gif_, width, height, 8, 0, map.map) == GIF_ERROR) fail(GifErrorString(gif_->Error));
  // The application extension that makes viewers loop: 0 repeats = forever.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    fail(GifErrorString(gif_->Error));
  }
}

GifWriter::~GifWriter() { discard(); }

void GifWriter::discard() {
  if (gif_) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void GifWriter::fail(const std::string& what) {
  // A write that failed for want of room says so in errno; giflib's own
  // message is only "failed to write".
  const std::string why = file_ && std::ferror(file_) && errno ? std::strerror(errno) : what;
  discard();
  throw Failure(path_ + ": " + why);
}

void GifWriter::put_image(int left, int top, int width, int height, const std::uint8_t* pixels, int pitch,
                          const Palette* local, int delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
    fail(GifErrorString(gif_->Error));
  }
  // giflib 5.2 forgets, without freeing it, the table of the image before
  // when this one has none of its own; let it go here.
  if (!local && gif_->Image.ColorMap) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  std::optional<ColourMap> map;  // only for a frame with colours of its own
  if (local) map.emplace(*local);
  if ((map && !map->map) ||
      EGifPutImageDesc(gif_, left, top, width, height, false, map ? map->map : nullptr) == GIF_ERROR) {
    fail(GifErrorString(gif_->Error));
  }
  // giflib masks each line in place, so it gets a copy.
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    line.assign(row, row + width);
    if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) fail(GifErrorString(gif_->Error));
  }
}

void GifWriter::close() {
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);  // writes the trailer
  gif_ = nullptr;
  if (closed == GIF_ERROR) fail(GifErrorString(error));
  // Buffered bytes only reach the disk here, so a full disk shows up here.
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail(std::strerror(errno));
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) fail(std::strerror(errno));
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) fail(std::strerror(errno));
  temporary_.clear();
}

}  // namespace pc
