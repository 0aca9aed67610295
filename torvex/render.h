// The spinning, zooming texture: a turned rectangle scanned with parallel
// textured lines. Their fast drawing is in planned_texture.h.
#pragma once

#include <cstdint>

void Swap_Short(std::int16_t* a, std::int16_t* b);

// Lays one source row along a 4-connected Bresenham line from the start
// point to the end point, stretched or squeezed to the line's length:
// texel 0 at the start point, the row's last texel at the end point. A line
// whose ends coincide is one pixel of texel 0. Every pixel goes through
// Plot_Pixel. A row of no texels draws nothing.
void Texture_Line(const std::uint8_t* Row_Texels, std::int16_t Row_Length, std::int16_t Start_X,
                  std::int16_t Start_Y, std::int16_t End_X, std::int16_t End_Y);

// Draws Source (Source_Rows rows of Row_Length texels) scaled to Width x
// Height and turned by Degrees clockwise about (Centre_X, Centre_Y) into the
// active page, as Height lines each carrying one source row. At 0 degrees
// the picture shows half-turned: row 0 along the lower edge, read right to
// left. Degrees outside 0..359, a Height below 1 or an empty source draws
// nothing.
void Rotate_Texture(const std::uint8_t* Source, std::int16_t Source_Rows, std::int16_t Row_Length,
                    std::int16_t Width, std::int16_t Height, std::int16_t Centre_X,
                    std::int16_t Centre_Y, std::int16_t Degrees);
