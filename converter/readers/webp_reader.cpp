// WebP through libwebp: a still picture incrementally, so a cut file keeps
// the rows that arrived; an animation's first frame as its canvas shows it.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "converter/readers/format_readers.h"
#include "converter/readers/orientation.h"
#include "os/c_handle.h"

namespace readers {

namespace {

using IncrementalDecoder = os::CHandle<WebPIDecoder, WebPIDelete>;
using AnimationDecoder = os::CHandle<WebPAnimDecoder, WebPAnimDecoderDelete>;
using Demuxer = os::CHandle<WebPDemuxer, WebPDemuxDelete>;

// The pixels start as zeros, four bytes each, so a 640 by 480 picture takes 1,228,800 bytes; both
// ways of decoding fill this buffer without changing its size.
DecodedPhoto blank(int width, int height) {
  DecodedPhoto photo;
  photo.width = width;
  photo.height = height;
  photo.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return photo;
}

// Decodes straight into the photo's pixels, which must therefore neither move nor change size
// while the decoder lives.
void read_still(FileBytes file, DecodedPhoto& photo) {
  WebPDecBuffer output;
  WebPInitDecBuffer(&output);
  output.colorspace = MODE_RGBA;
  // The memory stays ours: libwebp writes within the stride and size given here and does not free
  // it.
  output.is_external_memory = 1;
  output.u.RGBA.rgba = photo.rgba.data();
  output.u.RGBA.stride = photo.width * 4;
  output.u.RGBA.size = photo.rgba.size();
  const IncrementalDecoder incremental(WebPINewDecoder(&output));
  if (!incremental) throw std::bad_alloc();
  const VP8StatusCode status = WebPIUpdate(incremental.get(), file.data(), file.size());
  if (status == VP8_STATUS_OK) return;
  int rows = 0;
  // No pointer means that no row is ready; otherwise `rows` counts the finished rows from the top.
  if (WebPIDecGetRGB(incremental.get(), &rows, nullptr, nullptr, nullptr) == nullptr) rows = 0;
  // The decoder was handed the whole file, so its wish for more data means that the file was cut;
  // another status means damage.
  const bool ended = status == VP8_STATUS_SUSPENDED;
  if (rows <= 0) throw PhotoError(ended ? "the file ends before its picture" : "the picture's data is damaged");
  // With 300 of 480 rows finished, rows 0 to 299 stay and the filling starts at row 300.
  blacken_from(photo, rows, ended ? kEndsEarly : "the picture's data is damaged; the rest is black");
}

void read_first_frame(FileBytes file, DecodedPhoto& photo) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) throw std::bad_alloc();
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{file.data(), file.size()};
  const AnimationDecoder animation(WebPAnimDecoderNew(&data, &options));
  if (!animation) throw PhotoError("not a readable WebP animation (damaged or cut short)");
  WebPAnimInfo info;
  // The copy below takes its length from the photo, so a smaller canvas would be read past its
  // end.
  if (!WebPAnimDecoderGetInfo(animation.get(), &info) || static_cast<int>(info.canvas_width) != photo.width ||
      static_cast<int>(info.canvas_height) != photo.height) {
    throw PhotoError("not a readable WebP animation (its canvas does not match its header)");
  }
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(animation.get(), &canvas, &timestamp)) {
    throw PhotoError("the first frame of the WebP animation is damaged");
  }
  // The canvas belongs to the decoder and goes with it, so its pixels are copied out here.
  std::memcpy(photo.rgba.data(), canvas, photo.rgba.size());
}

// Gives 1, the picture as stored, when the demuxer refuses the file or there is no EXIF chunk.
int orientation_of(FileBytes file) {
  const WebPData data{file.data(), file.size()};
  const Demuxer demuxer(WebPDemux(&data));
  if (!demuxer || (WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) == 0) return 1;
  WebPChunkIterator chunk;
  int orientation = 1;
  if (WebPDemuxGetChunk(demuxer.get(), "EXIF", 1, &chunk)) {
    orientation = exif_orientation({chunk.chunk.bytes, chunk.chunk.size});
  }
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation;
}

// The demuxer keeps an entry for every frame of an animation: a file of
// tiny frames could have it index millions. This many is minutes of
// animation, and an index of a few megabytes.
constexpr int kMostFrames = 100000;

// The frames (ANMF chunks) in the file, counted from the chunk headers
// alone, up to one more than kMostFrames.
int frame_count(FileBytes file) {
  int frames = 0;
  // The chunks follow the 12 bytes of the RIFF header, each with a four-byte tag and a
  // little-endian size.
  for (std::size_t at = 12; at + 8 <= file.size() && frames <= kMostFrames;) {
    const std::size_t size = std::size_t{file[at + 4]} | std::size_t{file[at + 5]} << 8 |
                             std::size_t{file[at + 6]} << 16 | std::size_t{file[at + 7]} << 24;
    if (std::memcmp(file.data() + at, "ANMF", 4) == 0) ++frames;
    // An odd payload is padded by one byte: a size of 5 moves on by 8 + 5 + 1 = 14. Even an empty
    // chunk moves on by 8, so the loop ends.
    at += 8 + size + (size & 1);
  }
  return frames;
}

}  // namespace

// The order matters: the size is checked before the pixels are allocated, and the frames are
// counted before a demuxer indexes them.
DecodedPhoto read_webp(FileBytes file) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &features);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA) throw PhotoError("the file ends before its picture");
  if (status != VP8_STATUS_OK) throw PhotoError("not a readable WebP picture");
  check_size(features.width, features.height);
  if (features.has_animation && frame_count(file) > kMostFrames) {
    throw PhotoError("the animation has more than " + std::to_string(kMostFrames) + " frames");
  }
  DecodedPhoto photo = blank(features.width, features.height);
  if (features.has_animation) {
    read_first_frame(file, photo);
  } else {
    read_still(file, photo);
  }
  // Turned last, since both decoders write rows in the stored width and height.
  apply_orientation(photo, orientation_of(file));
  return photo;
}

}  // namespace readers
