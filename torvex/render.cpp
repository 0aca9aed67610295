#include "torvex/render.h"

#include <cstdlib>

#include "torvex/graphics.h"
#include "torvex/planned_texture.h"
#include "torvex/trig.h"

void Swap_Short(std::int16_t* a, std::int16_t* b) {
  const std::int16_t t = *a;
  *a = *b;
  *b = t;
}

namespace {

// The texel index for the pixel at Path_Index of Total steps. The rule
// Path_Index * Row_Length / Total would give Row_Length at the end point,
// one past the row, so that point shows the last texel instead; a line of
// no steps shows texel 0. The product is formed at 64 bits: with the
// working values held at 32 bits, far-off end points and a long row can
// take it past 2^31, and for every line that fits the page it is the same
// as at 32.
std::int32_t Texel_Index(std::int32_t Row_Length, std::int32_t Path_Index, std::int32_t Total) {
  if (Total == 0) return 0;
  if (Path_Index >= Total) return Row_Length - 1;
  return static_cast<std::int32_t>(std::int64_t{Path_Index} * Row_Length / Total);
}

// The walk of Texture_Line: calls Plot(x, y, Path_Index, Total) for each
// pixel in drawing order.
template <typename Plot_Point>
void Walk_Texture_Line(std::int16_t Start_X, std::int16_t Start_Y, std::int16_t End_X, std::int16_t End_Y,
                       Plot_Point Plot) {
  // Working values are held at 32 bits: the same as 16 for every line that
  // fits the page, and no wrap for far-off end points.
  const std::int32_t dx = std::abs(std::int32_t{End_X} - Start_X);
  const std::int32_t dy = std::abs(std::int32_t{End_Y} - Start_Y);
  const std::int32_t Total = dx + dy;
  const bool x_major = dx >= dy;

  // Walk towards the greater major coordinate; Path_Index still counts from
  // the caller's start point, so a line and its reverse are the same.
  std::int32_t Path_Index = 0;
  std::int32_t Index_Step = 1;
  if (x_major ? Start_X > End_X : Start_Y > End_Y) {
    Swap_Short(&Start_X, &End_X);
    Swap_Short(&Start_Y, &End_Y);
    Path_Index = Total;
    Index_Step = -1;
  }

  std::int32_t major = x_major ? Start_X : Start_Y;
  std::int32_t minor = x_major ? Start_Y : Start_X;
  const std::int32_t major_end = x_major ? End_X : End_Y;
  const std::int32_t minor_end = x_major ? End_Y : End_X;
  const std::int32_t Minor_Step = minor_end > minor ? 1 : -1;
  const std::int32_t M = major_end - major;
  const std::int32_t m = std::abs(minor_end - minor);
  std::int32_t Error_Term = 2 * m - M;
  const std::int32_t Straight_Increment = 2 * m;
  const std::int32_t Diagonal_Increment = 2 * (m - M);

  // The walk runs in major and minor coordinates; the page wants x and y.
  const auto Plot_Walk_Point = [&] {
    if (x_major) {
      Plot(major, minor, Path_Index, Total);
    } else {
      Plot(minor, major, Path_Index, Total);
    }
  };

  Plot_Walk_Point();
  while (major < major_end) {
    ++major;
    if (Error_Term < 0) {
      Error_Term += Straight_Increment;
    } else {
      // Where a plain Bresenham line steps diagonally, this one writes the
      // corner pixel first, keeping the path 4-connected.
      Path_Index += Index_Step;
      Plot_Walk_Point();
      minor += Minor_Step;
      Error_Term += Diagonal_Increment;
    }
    Path_Index += Index_Step;
    Plot_Walk_Point();
  }
}

}  // namespace

void Texture_Line(const std::uint8_t* Row_Texels, std::int16_t Row_Length, std::int16_t Start_X,
                  std::int16_t Start_Y, std::int16_t End_X, std::int16_t End_Y) {
  if (Row_Length <= 0) return;
  Walk_Texture_Line(Start_X, Start_Y, End_X, End_Y,
                    [&](std::int32_t x, std::int32_t y, std::int32_t Path_Index, std::int32_t Total) {
                      Plot_Pixel(x, y, Row_Texels[Texel_Index(Row_Length, Path_Index, Total)]);
                    });
}

void Rotate_Texture(const std::uint8_t* Source, std::int16_t Source_Rows, std::int16_t Row_Length,
                    std::int16_t Width, std::int16_t Height, std::int16_t Centre_X,
                    std::int16_t Centre_Y, std::int16_t Degrees) {
  // An angle outside the tables or an empty source would read past them.
  if (Degrees < 0 || Degrees >= Trig_Entries) return;
  if (Height <= 0 || Source_Rows <= 0 || Row_Length <= 0) return;

  const std::int16_t Half_Width = static_cast<std::int16_t>(Width / 2);
  const std::int16_t Half_Height = static_cast<std::int16_t>(Height / 2);
  const std::int32_t c = Cos_Table[Degrees];
  const std::int32_t s = Sin_Table[Degrees];

  // The point (u, v) about the centre lands at (u*c - v*s, u*s + v*c) / 128;
  // the quotients truncate toward zero, as C++ division does.
  struct Corner {
    std::int32_t x, y;
  };
  const Corner Start_Corner = {Centre_X + (Half_Width * c - Half_Height * s) / 128,
                               Centre_Y + (Half_Width * s + Half_Height * c) / 128};
  const Corner End_Corner = {Centre_X + (-Half_Width * c - Half_Height * s) / 128,
                             Centre_Y + (-Half_Width * s + Half_Height * c) / 128};
  const Corner Far_Corner = {Centre_X + (-Half_Width * c + Half_Height * s) / 128,
                             Centre_Y + (-Half_Width * s - Half_Height * c) / 128};

  const std::int16_t Scan_Step_X = static_cast<std::int16_t>(Far_Corner.x - End_Corner.x);
  const std::int16_t Scan_Step_Y = static_cast<std::int16_t>(Far_Corner.y - End_Corner.y);

  // Every line has the Start to End difference, so all share one walk.
  if (!Plain_Texture_Lines && Rotate_Texture_Planned(Source, Source_Rows, Row_Length, Height, Start_Corner.x,
                                                     Start_Corner.y, End_Corner.x, End_Corner.y, Scan_Step_X,
                                                     Scan_Step_Y)) {
    return;
  }
  for (std::int16_t i = 0; i < Height; ++i) {
    const std::int32_t Offset_X = std::int32_t{Scan_Step_X} * i / Height;
    const std::int16_t Offset_Y = static_cast<std::int16_t>(std::int32_t{Scan_Step_Y} * i / Height);
    const std::int32_t Row_Index = std::int32_t{Source_Rows} * i / Height;
    (Plain_Texture_Lines ? Texture_Line : Texture_Line_Planned)(
        Source + Row_Index * Row_Length, Row_Length, static_cast<std::int16_t>(Start_Corner.x + Offset_X),
        static_cast<std::int16_t>(Start_Corner.y + Offset_Y), static_cast<std::int16_t>(End_Corner.x + Offset_X),
        static_cast<std::int16_t>(End_Corner.y + Offset_Y));
  }
}
