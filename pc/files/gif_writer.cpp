#include "pc/files/gif_writer.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/core/output.h"

namespace pc {

namespace {

int write_to_file(GifFileType* gif, const GifByteType* data, int count) {
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(count), file));
}

// giflib keeps its own copy of a colour map; this one lives for one call.
using ColourMap = os::CHandle<ColorMapObject, GifFreeMapObject>;

ColourMap colour_map(const Palette& palette) {
  ColourMap map(GifMakeMapObject(256, nullptr));
  if (!map) return map;
  for (int i = 0; i < 256; ++i) map->Colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  return map;
}

}  // namespace

GifWriter::GifWriter(std::string path, os::AtomicFile file, int width, int height, const Palette& global,
                     bool pc_pixel_aspect)
    : path_(std::move(path)), file_(std::move(file)) {
  int error = 0;
  gif_.reset(EGifOpen(file_.stream(), write_to_file, &error));
  if (!gif_) fail(GifErrorString(error));
  EGifSetGifVersion(gif_.get(), true);
  // The screen's pixels are 5 wide to 6 tall: (38 + 15) / 64 is the nearest
  // width-to-height ratio a GIF can state, for the viewers that heed it.
  gif_->AspectByte = pc_pixel_aspect ? 38 : 0;
  const ColourMap map = colour_map(global);
  if (!map || EGifPutScreenDesc(gif_.get(), width, height, 8, 0, map.get()) == GIF_ERROR) fail(GifErrorString(gif_->Error));
  // The application extension that makes viewers loop: 0 repeats = forever.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_.get(), sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_.get(), sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_.get()) == GIF_ERROR) {
    fail(GifErrorString(gif_->Error));
  }
}

GifWriter::~GifWriter() { discard(); }

void GifWriter::close_unnamed(GifFileType* gif) { EGifCloseFile(gif, nullptr); }

void GifWriter::discard() {
  gif_.reset();
  file_.discard();
}

void GifWriter::fail(const std::string& what) {
  // A write that failed for want of room says so in errno; giflib's own
  // message is only "failed to write".
  const std::string why = file_.is_open() && std::ferror(file_.stream()) && errno ? std::strerror(errno) : what;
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
  if (EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
    fail(GifErrorString(gif_->Error));
  }
  // giflib 5.2 forgets, without freeing it, the table of the image before
  // when this one has none of its own; let it go here.
  if (!local && gif_->Image.ColorMap) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const ColourMap map = local ? colour_map(*local) : nullptr;  // only for a frame with colours of its own
  if ((local && !map) || EGifPutImageDesc(gif_.get(), left, top, width, height, false, map.get()) == GIF_ERROR) {
    fail(GifErrorString(gif_->Error));
  }
  // giflib masks each line in place, so it gets a copy.
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    line.assign(row, row + width);
    if (EGifPutLine(gif_.get(), line.data(), width) == GIF_ERROR) fail(GifErrorString(gif_->Error));
  }
}

void GifWriter::put_comment(const std::string& text) {
  if (EGifPutComment(gif_.get(), text.c_str()) == GIF_ERROR) fail(GifErrorString(gif_->Error));
}

std::string GifWriter::close(const std::function<std::string()>& another_name) {
  int error = 0;
  const int closed = EGifCloseFile(gif_.release(), &error);  // writes the trailer
  if (closed == GIF_ERROR) fail(GifErrorString(error));
  while (!file_.name(path_)) {
    if (!another_name) fail("already exists (made during the recording, and not replaced)");
    path_ = another_name();
  }
  return path_;
}

}  // namespace pc
