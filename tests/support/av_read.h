// Reading back a recording made through FFmpeg (an APNG, an MP4, a WebM):
// every frame decoded, as 8-bit RGB, with its time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DecodedVideo {
  std::string codec;         // "apng", "h264", "vp9"
  std::string pixel_format;  // as coded: "pal8", "yuv444p", ...
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // width * height * 3 bytes each
  std::vector<double> seconds;                    // each frame's start

  std::array<int, 3> at(std::size_t frame, int x, int y) const {
    const std::uint8_t* p = frames[frame].data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

// Decodes `path`; nullopt, with `error` said, when it cannot.
std::optional<DecodedVideo> decode_video(const std::string& path, std::string& error);
