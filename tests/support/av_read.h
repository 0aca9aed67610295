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
  std::string profile;       // "High", "Profile 0", ...
  int level = 0;             // as coded: 42 for H.264's 4.2
  int width = 0;             // as coded
  int height = 0;
  // The sample aspect ratio the container says, and the one in the coded
  // frames (H.264's; VP9 has none); 0: none said.
  int aspect_num = 0, aspect_den = 1;
  int coded_aspect_num = 0, coded_aspect_den = 1;
  std::vector<std::vector<std::uint8_t>> frames;  // width * height * 3 bytes each
  std::vector<double> seconds;                    // each frame's start

  std::array<int, 3> at(std::size_t frame, int x, int y) const {
    const std::uint8_t* p = frames[frame].data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

// Decodes `path`; nullopt, with `error` said, when it cannot.
std::optional<DecodedVideo> decode_video(const std::string& path, std::string& error);
