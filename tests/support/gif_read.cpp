/*
 * Reads the version from the file's first six bytes itself, then has giflib open the file afresh
 * and decode it whole. The images are painted in file order onto one shared screen of colour
 * indices, and each takes a copy of it as it then stands, so a later copy still shows what earlier
 * images drew and nothing covered since. Disposal is only recorded; it does not alter the
 * painting.
 */
#include "tests/support/gif_read.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstring>

namespace {

std::vector<pc::Rgb> colours_of(const ColorMapObject* map) {
  std::vector<pc::Rgb> colours;
  if (!map) return colours;
  for (int i = 0; i < map->ColorCount; ++i) colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return colours;
}

// The loop count follows the name as a block of its own: a 1, then the count in two bytes, low
// byte first. Only a count of 0, meaning for ever, passes; 1, 5, 0 is a count of 5 and gives
// false.
bool is_loop_extension(const SavedImage& image) {
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& name = image.ExtensionBlocks[i];
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
        std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
        data.Bytes[1] == 0 && data.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<GifRecording> read_gif(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  // One byte more than is read, so the text stays zero-terminated.
  char version[7] = {};
  const bool have_version = std::fread(version, 1, 6, file) == 6;
  std::fclose(file);
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif || !have_version) return std::nullopt;
  // DGifSlurp stops at the trailer; a file cut short fails here.
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  GifRecording recording;
  recording.version = version;
  recording.width = gif->SWidth;
  recording.height = gif->SHeight;
  recording.aspect_byte = gif->AspectByte;
  recording.global_colours = colours_of(gif->SColorMap);
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight),
                                   static_cast<std::uint8_t>(gif->SBackGroundColor));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    if (is_loop_extension(saved)) recording.loops_forever = true;
    GifImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    image.local_colours = saved.ImageDesc.ColorMap != nullptr;
    image.colours = image.local_colours ? colours_of(saved.ImageDesc.ColorMap) : recording.global_colours;
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      image.delay = control.DelayTime;
      image.disposal = control.DisposalMode;
    }
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int sx = image.left + x, sy = image.top + y;
        // Offsets are unsigned in the format, so only the right and bottom edges can be overrun.
        if (sx < recording.width && sy < recording.height) {
          // On a 320-wide screen, pixel (3, 1) of an image at (10, 2) lands at 3 * 320 + 13 = 973.
          screen[static_cast<std::size_t>(sy * recording.width + sx)] = saved.RasterBits[y * image.width + x];
        }
      }
    }
    image.screen = screen;
    recording.images.push_back(std::move(image));
  }
  DGifCloseFile(gif, &error);
  return recording;
}
