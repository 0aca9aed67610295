// GIF through giflib, record by record: only the first frame is read, so
// what follows it (more frames, however many) costs nothing.
#include <gif_lib.h>

#include <algorithm>

#include "converter/readers/bounded_read.h"
#include "converter/readers/format_readers.h"
#include "os/c_handle.h"

namespace readers {

namespace {

// giflib takes a count smaller than it asked for as a read error. A negative length is turned into
// 0 before the cast, which would otherwise make it huge.
int on_read(GifFileType* gif, GifByteType* to, int length) {
  auto* input = static_cast<InputCursor*>(gif->UserData);
  return static_cast<int>(input->take(to, length > 0 ? static_cast<std::size_t>(length) : 0));
}

void close_gif(GifFileType* gif) {
  int error = 0;
  DGifCloseFile(gif, &error);
}
using GifFile = os::CHandle<GifFileType, close_gif>;

std::string reason_for(int error) {
  const char* reason = GifErrorString(error);
  return reason != nullptr ? reason : "no reason given";
}

// Returned rather than thrown, so callers write `throw broken(...)`. The end of input is asked
// about first, since giflib's own reason for a cut file would say less.
PhotoError broken(const InputCursor& input, int error) {
  if (input.ended()) return PhotoError("the file ends before its picture");
  return PhotoError("not a readable GIF (" + reason_for(error) + ")");
}

// The rows of an interlaced frame in the order they are stored.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // For 10 rows the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. In a low frame a pass
  // may start past the end and add nothing.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

// Up to the first frame's descriptor; its transparent index, or -1.
int skip_to_frame(GifFileType* gif, const InputCursor& input) {
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) throw broken(input, gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw PhotoError("the GIF holds no picture");
    if (type == IMAGE_DESC_RECORD_TYPE) return transparent;
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throw broken(input, gif->Error);
    // block[0] is the length of the data, block[1] holds the flags and block[4] the transparent
    // index. A later control block replaces an earlier one, also when it turns transparency off.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      transparent = (block[1] & 1) != 0 ? block[4] : -1;
    }
    // The remaining sub-blocks must be read up to the terminator, where giflib sets the block to
    // null; otherwise the next record would be looked for in the middle of this one.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw broken(input, gif->Error);
    }
  }
}

// Where the frame does not reach is see-through, as viewers show it; rows
// the file lost are black.
void lay_on_screen(DecodedPhoto& photo, const std::vector<std::uint8_t>& pixels, const std::vector<bool>& read,
                   const GifImageDesc& frame, int colour_count, int transparent) {
  const std::size_t width = static_cast<std::size_t>(photo.width);
  const std::size_t frame_width = static_cast<std::size_t>(frame.Width);
  // Zeros are transparent black, which is what stays outside the frame.
  photo.rgba.assign(width * static_cast<std::size_t>(photo.height) * 4, 0);
  for (int y = 0; y < frame.Height; ++y) {
    // read_gif has made the photo at least Left + Width by Top + Height, so a frame row always
    // fits here.
    std::uint8_t* to = photo.rgba.data() +
                       ((static_cast<std::size_t>(frame.Top) + static_cast<std::size_t>(y)) * width +
                        static_cast<std::size_t>(frame.Left)) * 4;
    const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * frame_width;
    const bool row_read = read[static_cast<std::size_t>(y)];
    for (std::size_t x = 0; x < frame_width; ++x, to += 4) {
      // A `transparent` of -1 equals no byte, so then every pixel read is shown.
      const bool shown = row_read && from[x] != transparent;
      // An index past the colour table is shown as opaque black.
      const Rgb colour = shown && from[x] < colour_count ? photo.palette[from[x]] : Rgb{0, 0, 0};
      to[0] = colour.r;
      to[1] = colour.g;
      to[2] = colour.b;
      to[3] = shown || !row_read ? 255 : 0;
    }
  }
}

}  // namespace

DecodedPhoto read_gif(FileBytes file) {
  InputCursor input(file);
  int error = 0;
  const GifFile opened(DGifOpen(&input, on_read, &error));
  GifFileType* gif = opened.get();
  if (gif == nullptr) throw broken(input, error);
  const int transparent = skip_to_frame(gif, input);
  if (DGifGetImageDesc(gif) == GIF_ERROR) throw broken(input, gif->Error);
  const GifImageDesc& frame = gif->Image;
  // The frame is checked on its own too, because an empty frame on a screen of 100 x 100 would
  // pass the check below.
  check_size(frame.Width, frame.Height);
  // Viewers grow the screen to a frame that reaches past it.
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  // This is the size that is allocated for. A frame 50 wide at left 80 on a screen of 100 makes
  // the photo 130 wide.
  check_size(width, height);
  // A frame's own colour table goes before the one for the whole file.
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) throw PhotoError("the GIF has no colour table");

  DecodedPhoto photo;
  photo.width = static_cast<int>(width);
  photo.height = static_cast<int>(height);
  for (int i = 0; i < map->ColorCount && i < 256; ++i) {
    photo.palette[i] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
  }
  const std::size_t frame_width = static_cast<std::size_t>(frame.Width);
  std::vector<std::uint8_t> pixels(frame_width * static_cast<std::size_t>(frame.Height));
  std::vector<bool> read(static_cast<std::size_t>(frame.Height));
  bool broke = false;
  int rows_read = 0;
  // Lines arrive in stored order but land at their place in the picture, and `read` is marked by
  // that place. If an interlaced frame breaks off, the missing rows are therefore scattered, not
  // just at the bottom.
  for (int y : row_order(frame.Height, frame.Interlace)) {
    if (DGifGetLine(gif, pixels.data() + static_cast<std::size_t>(y) * frame_width, frame.Width) == GIF_ERROR) {
      broke = true;
      break;
    }
    read[static_cast<std::size_t>(y)] = true;
    ++rows_read;
  }
  const std::string reason = reason_for(gif->Error);
  // With no row at all there is nothing to show and the file is refused; from one row on, the
  // photo is given with a warning.
  if (broke && rows_read == 0) {
    throw PhotoError(input.ended() ? "the file ends before its picture" : "the picture's data is damaged (" + reason + ")");
  }
  const bool covers = frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
  const bool see_through =
      transparent >= 0 && std::find(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(transparent)) != pixels.end();
  // Indices carry no alpha, so they are kept only for a whole frame that fills the screen and has
  // no see-through pixel. A transparent index that no pixel uses does not count.
  if (covers && !see_through && !broke) {
    photo.indices = std::move(pixels);
    return photo;
  }
  lay_on_screen(photo, pixels, read, frame, map->ColorCount, transparent);
  if (broke) {
    photo.warning = input.ended() ? kEndsEarly : "the picture's data is damaged (" + reason + "); the rest is black";
  }
  return photo;
}

}  // namespace readers
