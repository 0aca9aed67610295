// torvex's fast drawing: Rotate_Texture's lines from one plan of their
// shared walk, with exactly Texture_Line's effect.
#pragma once

#include <cstdint>

// Texture_Line's pixels and texels for every line of one Rotate_Texture
// call, planned once: Plan_Texture_Lines walks a line of Row_Length texels
// from (0, 0) to (DX, DY), and Texture_Line_Planned then draws a line with
// exactly Texture_Line's effect, by that plan when it has the planned row
// length and difference (End - Start) and lies wholly inside the page,
// otherwise by Texture_Line itself.
void Plan_Texture_Lines(std::int16_t Row_Length, std::int32_t DX, std::int32_t DY);
void Texture_Line_Planned(const std::uint8_t* Row_Texels, std::int16_t Row_Length, std::int16_t Start_X,
                          std::int16_t Start_Y, std::int16_t End_X, std::int16_t End_Y);
// Rotate_Texture draws every line by Texture_Line alone while this is set:
// the plain form the planned one must match.
extern bool Plain_Texture_Lines;

// Plans the lines of one Rotate_Texture call, each from Start to End moved
// by (Scan_Step_X, Scan_Step_Y) * i / Height and showing source row
// Source_Rows * i / Height. When the scanned rectangle lies wholly inside
// the page, draws all Height lines from the plan and gives true; otherwise
// draws nothing and gives false, the plan kept for Texture_Line_Planned.
bool Rotate_Texture_Planned(const std::uint8_t* Source, std::int16_t Source_Rows, std::int16_t Row_Length,
                            std::int16_t Height, std::int32_t Start_X, std::int32_t Start_Y, std::int32_t End_X,
                            std::int32_t End_Y, std::int16_t Scan_Step_X, std::int16_t Scan_Step_Y);
