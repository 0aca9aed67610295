// Reading back a recorded GIF with giflib: its images, where each sits,
// their colour tables and delays, and the screen as a viewer would build it
// up image by image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/rgb.h"

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  bool local_colours = false;
  std::vector<pc::Rgb> colours;            // the table in force: its own, or the global one
  int delay = -1;                      // hundredths of a second; -1 without a control block
  int disposal = -1;
  std::vector<std::uint8_t> screen;    // the 320 x 200 indices once this image is laid down
};

struct GifRecording {
  std::string version;                 // "GIF87a" or "GIF89a"
  int width = 0, height = 0;
  int aspect_byte = 0;                 // pixel width : height = (byte + 15) : 64; 0 for none
  std::vector<pc::Rgb> global_colours;
  bool loops_forever = false;
  std::vector<GifImage> images;
};

// Nullopt when the file is missing or not a complete GIF.
std::optional<GifRecording> read_gif(const std::string& path);
