#include "pc/files/av_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "pc/files/av_read_back.h"
#include "pc/files/gif_writer.h"
#include "pc/files/recipe_files.h"
#include "pc/files/recipe_text.h"
#include "os/atomic_file.h"
#include "os/c_handle.h"

namespace pc {

namespace {

std::string av_message(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct Codec {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
};

Codec codec_for(CaptureFormat format) {
  switch (format) {
    case CaptureFormat::apng:
      return {"apng", "apng", AV_PIX_FMT_PAL8};
    case CaptureFormat::mp4:
      return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case CaptureFormat::webm:
      return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    case CaptureFormat::gif:
      break;
  }
  return {"apng", "apng", AV_PIX_FMT_PAL8};
}

// Each index of one frame row repeated `across` times, into `out`.
void widen(const std::uint8_t* row, const std::uint8_t* lut, int across, std::uint8_t* out) {
  for (int x = 0; x < kScreenWidth; ++x, out += across) std::memset(out, lut ? lut[row[x]] : row[x], across);
}

// FFmpeg's frees that take the pointer's address.
void free_io(AVIOContext* io) {
  av_freep(&io->buffer);
  avio_context_free(&io);
}
void free_codec(AVCodecContext* codec) { avcodec_free_context(&codec); }
void free_packet(AVPacket* packet) { av_packet_free(&packet); }
void free_frame(AVFrame* frame) { av_frame_free(&frame); }

}  // namespace

VideoShape video_shape(Scale shape) {
  const auto even = [](int factor) { return std::max(2, factor / 2 * 2); };
  VideoShape video{{even(shape.across), even(shape.down)}};
  // Each sample is (shape.across / coded.across) wide to (shape.down /
  // coded.down) high.
  int num = shape.across * video.coded.down, den = shape.down * video.coded.across;
  const int common = std::gcd(num, den);
  video.aspect_num = num / common;
  video.aspect_den = den / common;
  return video;
}

// FFmpeg's objects for one file, and the file under them.
struct AvRecorder::Encoder {
  os::AtomicFile file;
  std::string path;
  // Freed in the reverse order: the frame first, the output last.
  os::CHandle<AVIOContext, free_io> io;
  os::CHandle<AVFormatContext, avformat_free_context> format;
  os::CHandle<AVCodecContext, free_codec> codec;
  AVStream* stream = nullptr;  // the format's
  os::CHandle<AVPacket, free_packet> packet;
  os::CHandle<AVFrame, free_frame> frame;
  bool header_written = false;
  std::string recipe;  // recipe_text.h; empty: none
  long pts = 0;
  // An APNG has one colour table: the first frame's. A video's colours
  // are each index's Y, U and V, worked out again when the table changes.
  Palette colours{};
  std::array<std::array<std::uint8_t, 256>, 3> yuv{};
  bool has_colours = false;

  [[noreturn]] void fail(const std::string& what) const { throw Failure(path + ": " + what); }
  void check(int result, const char* doing) const {
    if (result < 0) fail(std::string(doing) + ": " + av_message(result));
  }

  static int write(void* opaque, std::uint8_t* data, int size) {
    auto* file = static_cast<std::FILE*>(opaque);
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) {
      return AVERROR(errno ? errno : EIO);
    }
    return size;
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<std::FILE*>(opaque);
    if (whence & AVSEEK_SIZE) {
      struct stat status {};
      if (std::fflush(file) != 0 || ::fstat(fileno(file), &status) != 0) return AVERROR(errno);
      return status.st_size;
    }
    if (::fseeko(file, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
    return ::ftello(file);
  }

  // The muxer, the encoder's context and the file under them, not yet set.
  const AVCodec* start_objects(const Codec& choice) {
    AVFormatContext* output = nullptr;
    const int allocated = avformat_alloc_output_context2(&output, nullptr, choice.muxer, nullptr);
    format.reset(output);
    check(allocated, "no muxer");
    const AVCodec* encoder = avcodec_find_encoder_by_name(choice.encoder);
    if (!encoder) fail(std::string("this FFmpeg has no ") + choice.encoder + " encoder");
    codec.reset(avcodec_alloc_context3(encoder));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    stream = avformat_new_stream(format.get(), nullptr);
    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
    if (buffer) io.reset(avio_alloc_context(buffer, kBufferBytes, 1, file.stream(), nullptr, write, seek));
    if (!buffer || !io) av_free(buffer);
    if (!codec || !frame || !packet || !stream || !io) fail("out of memory");
    format->pb = io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = open_read_back;
    format->io_close2 = close_read_back;
    return encoder;
  }

  // A video's colours and pacing, and its encoder's own options.
  void set_video(CaptureFormat kind, AVRational aspect, AVDictionary** options) {
    // Limited-range BT.709, as the tables are made (set_colours) and as
    // players assume for a picture of this size.
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->gop_size = 2 * kFrameTimeDenominator / kFrameTimeNumerator;  // a key frame each 2 s, for seeking
    codec->sample_aspect_ratio = aspect;
    if (kind == CaptureFormat::mp4) {
      av_dict_set(options, "preset", "veryfast", 0);
      av_dict_set(options, "crf", "16", 0);
      // High at 4.2: what phones' decoders take (1080p at 60 and more);
      // video_shape keeps the frame within it. The buffer is held within
      // the level's too, so no burst of detail goes past it.
      av_dict_set(options, "profile", "high", 0);
      av_dict_set(options, "level", "4.2", 0);
      // x264's psychovisual tuning adds grain to keep the look of film;
      // pixel blocks only gain noise from it, and a larger file.
      av_dict_set(options, "x264-params", "psy-rd=0,0:aq-mode=0:vbv-maxrate=50000:vbv-bufsize=62500", 0);
    } else {
      codec->bit_rate = 0;  // quality alone decides: constant quality
      av_dict_set(options, "crf", "24", 0);
      av_dict_set(options, "deadline", "realtime", 0);
      av_dict_set(options, "cpu-used", "8", 0);
      av_dict_set(options, "row-mt", "1", 0);
      av_dict_set(options, "lag-in-frames", "0", 0);  // no frames held to look ahead: 200 MB less
    }
  }

  void start_encoder(const AVCodec* encoder, CaptureFormat kind, const Codec& choice, int width, int height,
                     AVRational aspect) {
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = choice.pixels;
    codec->time_base = AVRational{kFrameTimeNumerator, kFrameTimeDenominator};
    codec->framerate = AVRational{kFrameTimeDenominator, kFrameTimeNumerator};
    codec->thread_count = 4;  // the window and other work keep the rest of the cores
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (kind == CaptureFormat::apng) {
      codec->compression_level = 1;  // every frame at 70 a second: zlib's fast end
    } else {
      set_video(kind, aspect, &options);
    }
    const int opened = avcodec_open2(codec.get(), encoder, &options);
    av_dict_free(&options);
    check(opened, "cannot start the encoder");
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "encoder parameters");
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    stream->sample_aspect_ratio = codec->sample_aspect_ratio;

    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
  }

  void write_header(CaptureFormat kind) {
    AVDictionary* muxing = nullptr;
    if (kind == CaptureFormat::apng) av_dict_set(&muxing, "plays", "0", 0);  // loop forever
    // The index in front of the frames, so that a browser or a site plays
    // it while it is still coming (the muxer moves it there at the end).
    if (kind == CaptureFormat::mp4) av_dict_set(&muxing, "movflags", "+faststart", 0);
    if (!recipe.empty()) av_dict_set(&format->metadata, "comment", recipe.c_str(), 0);
    const int written = avformat_write_header(format.get(), &muxing);
    av_dict_free(&muxing);
    check(written, "cannot start the file");
    header_written = true;
  }

  void open(CaptureFormat kind, int width, int height, AVRational aspect) {
    const Codec choice = codec_for(kind);
    const AVCodec* encoder = start_objects(choice);
    start_encoder(encoder, kind, choice, width, height, aspect);
    write_header(kind);
  }

  // Y, U and V of each index: the colour table as a 256 x 1 picture,
  // converted by swscale.
  void set_colours(const Palette& palette) {
    std::array<std::uint8_t, 256 * 3> rgb{};
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = palette[i].r;
      rgb[3 * i + 1] = palette[i].g;
      rgb[3 * i + 2] = palette[i].b;
    }
    const os::CHandle<SwsContext, sws_freeContext> sws(
        sws_getContext(256, 1, AV_PIX_FMT_RGB24, 256, 1, AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws) fail("out of memory");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* source[1] = {rgb.data()};
    const int source_stride[1] = {256 * 3};
    std::uint8_t* planes[3] = {yuv[0].data(), yuv[1].data(), yuv[2].data()};
    const int strides[3] = {256, 256, 256};
    sws_scale(sws.get(), source, source_stride, 0, 1, planes, strides);
  }

  void send(const AVFrame* picture) {
    check(avcodec_send_frame(codec.get(), picture), "encoding");
    for (;;) {
      const int got = avcodec_receive_packet(codec.get(), packet.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      check(got, "encoding");
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format.get(), packet.get()), "writing");
    }
  }

  void put(const Frame& shown, CaptureFormat kind, Scale scale) {
    check(av_frame_make_writable(frame.get()), "frame buffer");
    const std::uint8_t* pixels = shown.pixels.data();
    std::array<std::uint8_t, kFrameBytes> mapped;
    if (kind == CaptureFormat::apng) {
      if (!has_colours) {
        colours = shown.colours;
        has_colours = true;
      } else if (shown.colours != colours) {
        pixels = in_first_colours(shown, mapped);
      }
      auto* table = reinterpret_cast<std::uint32_t*>(frame->data[1]);
      for (int i = 0; i < 256; ++i) {
        table[i] = 0xFF000000u | (std::uint32_t{colours[i].r} << 16) | (std::uint32_t{colours[i].g} << 8) | colours[i].b;
      }
    } else if (!has_colours || shown.colours != colours) {
      colours = shown.colours;
      has_colours = true;
      set_colours(colours);
    }
    const int planes = kind == CaptureFormat::apng ? 1 : 3;
    for (int p = 0; p < planes; ++p) {
      const std::uint8_t* lut = kind == CaptureFormat::apng ? nullptr : yuv[p].data();
      // U and V have a sample for each 2 x 2 of Y: half the blow-up.
      const Scale plane = p == 0 ? scale : Scale{scale.across / 2, scale.down / 2};
      const std::size_t width = static_cast<std::size_t>(kScreenWidth) * plane.across;
      for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* first = frame->data[p] + static_cast<std::ptrdiff_t>(y) * plane.down * frame->linesize[p];
        widen(pixels + y * kScreenWidth, lut, plane.across, first);
        for (int copy = 1; copy < plane.down; ++copy) std::memcpy(first + copy * frame->linesize[p], first, width);
      }
    }
    frame->pts = pts++;
    send(frame.get());
  }

  // A frame in other colours than the first, through the first table: each
  // colour it shows must be there.
  const std::uint8_t* in_first_colours(const Frame& shown, std::array<std::uint8_t, kFrameBytes>& out) const {
    std::array<int, 256> index_of{};
    index_of.fill(-1);
    for (int i = 0; i < 256; ++i) {
      for (int j = 0; j < 256 && index_of[i] < 0; ++j) {
        if (colours[j] == shown.colours[i]) index_of[i] = j;
      }
    }
    for (std::size_t n = 0; n < out.size(); ++n) {
      const int mapped = index_of[shown.pixels[n]];
      if (mapped < 0) {
        fail("frame " + std::to_string(shown.number) +
             " shows a colour the first frame's table has not, and an APNG holds one colour table: record a GIF or a "
             "video");
      }
      out[n] = static_cast<std::uint8_t>(mapped);
    }
    return out.data();
  }

  void close() {
    send(nullptr);
    if (!recipe.empty()) av_dict_set(&format->metadata, "comment", recipe.c_str(), 0);
    check(av_write_trailer(format.get()), "ending the file");
    avio_flush(io.get());
    if (io->error < 0) fail(av_message(io->error));
    // FFmpeg's APNG muxer writes no metadata: the text chunk goes in by hand.
    if (!recipe.empty() && std::strcmp(format->oformat->name, "apng") == 0 &&
        !add_recipe_before_png_end(file.stream(), recipe)) {
      fail(std::string("cannot add its recipe: ") + (errno ? std::strerror(errno) : "no end chunk"));
    }
  }
};

AvRecorder::AvRecorder(std::string path, CaptureFormat format, Scale scale, std::function<std::string()> another_name)
    : path_(std::move(path)), format_(format), scale_(scale), another_name_(std::move(another_name)) {
  if (is_video(format_)) {
    const VideoShape shape = video_shape(scale);
    scale_ = shape.coded;
    aspect_num_ = shape.aspect_num;
    aspect_den_ = shape.aspect_den;
  }
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0) throw Failure("'" + path_ + "' already exists; remove it or name another");
  encoder_ = std::make_unique<Encoder>();
  encoder_->path = path_;
  encoder_->file.open(path_);
  av_log_set_level(AV_LOG_ERROR);
}

AvRecorder::~AvRecorder() = default;

void AvRecorder::show(const Frame& frame) {
  if (given_up_) return;
  try {
    if (first_ == 0) first_ = frame.number;
    if (!encoder_->header_written) {
      encoder_->recipe = recipe_now();
      encoder_->open(format_, kScreenWidth * scale_.across, kScreenHeight * scale_.down,
                     AVRational{aspect_num_, aspect_den_});
    }
    encoder_->put(frame, format_, scale_);
  } catch (const Failure&) {
    given_up_ = true;
    encoder_.reset();
    throw;
  }
}

std::string AvRecorder::recipe_now() const {
  return recipe_ && first_ > 0 ? recipe_text(starting_at(*recipe_, first_)) : std::string();
}

void AvRecorder::finish() {
  if (given_up_ || !encoder_) return;
  try {
    if (!encoder_->header_written) {
      // Not one frame: still a file, one black frame long, as a GIF's.
      const std::array<std::uint8_t, kFrameBytes> black{};
      const Palette none{};
      show(Frame{black, none, 0});
    }
    encoder_->recipe = recipe_now();
    encoder_->close();
    while (!encoder_->file.name(path_)) {
      if (!another_name_) encoder_->fail("already exists (made during the recording, and not replaced)");
      path_ = another_name_();
      encoder_->path = path_;
    }
  } catch (const Failure&) {
    given_up_ = true;
    encoder_.reset();
    throw;
  }
  encoder_.reset();
}

}  // namespace pc
