// The frame as the PC's monitor showed it, drawn on the CPU at any size:
// the 200 rows scanned twice each (the 400-line double scan of mode 13h;
// once each where the output is too small to show 400 lines),
// each scan line a soft beam with darker gaps between, brightened so the
// picture keeps its brightness; the beam's soft edges across, a light
// glow where it is bright, the picture darkening a little towards its
// edges and corners. The 4:3 (or square-pixel) shape is the box's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class CrtScale {
 public:
  // Draws 320 x 200 frames into `width` x `height` output pixels (each 1
  // or more).
  CrtScale(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // As SharpScale::draw: the frame's indices through `colours` (any 32-bit
  // format of four 8-bit channels) into `out`, rows `pitch` bytes apart.
  void draw(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours, void* out, int pitch);

  // One output row: the frame rows its scan lines come from and how much
  // of each it shows, in 128ths (more than 128 brightens).
  struct Row {
    int first = 0, second = 0;
    int first_weight = 0, second_weight = 0;
  };
  const std::vector<Row>& rows() const { return rows_; }

 private:
  // Output columns: `count` of them alike, showing the shade numbered
  // `shade` of a row: frame column shade / 4, and shade % 4 quarters of the
  // way to the next.
  struct Run {
    int shade = 0;
    int count = 0;
  };
  void draw_beam_rows(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours);

  int width_;
  int height_;
  std::vector<Run> runs_;
  // How bright each frame column is shown, in 256ths: darker to the sides.
  std::array<int, 320> darkening_{};
  std::vector<Row> rows_;
  // Each frame row across the output's width, the beam's soft edges and
  // the shading across applied: 200 rows, remade each frame.
  std::vector<std::uint32_t> beam_rows_;
};

}  // namespace pc
