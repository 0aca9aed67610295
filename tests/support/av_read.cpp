/*
 * Decodes the video stream of a file into packed RGB frames with their times, along with the
 * codec, format and aspect details a test may compare. Packets are read in file order, those of
 * the chosen stream go to the decoder, and each finished frame is converted at once. A final flush
 * collects what the decoder still holds.
 */
#include "tests/support/av_read.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Owns the library objects, so each early return releases whatever exists by then. Members start
// null because the release calls accept null.
struct Objects {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  ~Objects() {
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

}  // namespace

// On failure returns nullopt with the reason in error; on success error is left untouched.
std::optional<DecodedVideo> decode_video(const std::string& path, std::string& error) {
  Objects o;
  if (avformat_open_input(&o.format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(o.format, nullptr) < 0) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(o.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) {
    error = "no video stream in " + path;
    return std::nullopt;
  }
  AVStream* stream = o.format->streams[index];
  o.codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(o.codec, stream->codecpar);
  if (avcodec_open2(o.codec, decoder, nullptr) < 0) {
    error = "cannot decode " + path;
    return std::nullopt;
  }
  DecodedVideo video;
  video.codec = decoder->name;
  const char* coded = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
  // The name lookup returns null for an unknown format, which a std::string cannot be built from.
  video.pixel_format = coded ? coded : "";
  const char* profile = avcodec_profile_name(decoder->id, stream->codecpar->profile);
  video.profile = profile ? profile : "";
  video.level = stream->codecpar->level;
  video.aspect_num = stream->sample_aspect_ratio.num;
  video.aspect_den = stream->sample_aspect_ratio.den;
  video.width = o.codec->width;
  video.height = o.codec->height;
  o.frame = av_frame_alloc();
  o.packet = av_packet_alloc();
  // One packet may yield no frame or several, so this drains the decoder until it has none ready.
  auto take = [&]() {
    while (avcodec_receive_frame(o.codec, o.frame) == 0) {
      o.sws = sws_getCachedContext(o.sws, o.frame->width, o.frame->height, static_cast<AVPixelFormat>(o.frame->format),
                                   video.width, video.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      const bool yuv = o.frame->format == AV_PIX_FMT_YUV444P || o.frame->format == AV_PIX_FMT_YUV420P;
      if (yuv) {
        // Without this, swscale would convert with its default BT.601 matrix and shift the
        // colours. The last two arguments are 16.16 fixed point, so 1 << 16 means 1.0.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(o.sws, bt709, o.frame->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0, 1 << 16, 1 << 16);
      }
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(video.width) * video.height * 3);
      std::uint8_t* planes[1] = {rgb.data()};
      // Rows are packed without padding: a width of 100 gives 300 bytes a row.
      const int strides[1] = {video.width * 3};
      sws_scale(o.sws, o.frame->data, o.frame->linesize, 0, o.frame->height, planes, strides);
      if (video.frames.empty()) {
        video.coded_aspect_num = o.frame->sample_aspect_ratio.num;
        video.coded_aspect_den = o.frame->sample_aspect_ratio.den;
      }
      video.frames.push_back(std::move(rgb));
      const std::int64_t pts = o.frame->best_effort_timestamp;
      // Timestamps count time_base units: 3 at 1/60 is 0.05 seconds.
      video.seconds.push_back(static_cast<double>(pts) * av_q2d(stream->time_base));
    }
  };
  while (av_read_frame(o.format, o.packet) >= 0) {
    if (o.packet->stream_index == index) {
      avcodec_send_packet(o.codec, o.packet);
      take();
    }
    av_packet_unref(o.packet);
  }
  // A null packet starts the flush; without it, frames held back for reordering would be lost.
  avcodec_send_packet(o.codec, nullptr);
  take();
  return video;
}
