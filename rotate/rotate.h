// rotate: spins its CEL picture (programs/rotate.json names the file)
// about the centre of the mode 13h screen while it zooms between 19 % and
// 141 % of its size, until Esc is released. The program lives in rotate.cpp,
// its fast drawing in planned_scan.cpp; this header names what main.cpp and
// the tests reach.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;

// Frame loop state.
extern std::int16_t Angle;    // degrees, 0..359, a multiple of 4
extern std::int16_t Size;     // zoom in percent, 19..141
extern std::int16_t SizeDir;  // +1 or -1 per frame
extern BYTE* Scr;             // the off-screen 320 x 200 frame, 64000 bytes
inline constexpr std::int32_t Frame_Width = 320;
inline constexpr std::int64_t Frame_Bytes = 64000;

// The picture and its palette.
extern const char* const Picture_Name;  // its description's picture
extern std::FILE* F;
extern WORD BitMap_Width;
extern WORD BitMap_Heigth;
extern BYTE RGB[769];
extern BYTE* BitMap;

// Sine and cosine of whole degrees, times 128, truncated toward zero.
extern std::int16_t Sine[360];
extern std::int16_t Cosine[360];

void Make_Sine_Cosine_Table();

// Loads the CEL picture at `Name` into BitMap_Width, BitMap_Heigth, RGB (entry
// 255 forced to dark blue) and BitMap. Returns "" on success, otherwise the
// problem in a few words (the caller adds the program and file name). Any
// earlier picture is released first; after a failure there is none (BitMap
// null, 0 x 0) and RGB is as it was.
std::string Load_Picture(const char* Name);

// Sends CNT palette entries from BUF to the adapter, starting at entry C.
void SETRGBBLOCK(WORD C, WORD CNT, const BYTE* BUF);

// Sets the Scr byte Y * 320 + X to Col; a point whose index lies outside the
// frame is dropped.
void PutPixel(std::int32_t X, std::int32_t Y, BYTE Col);
void SwapInt(std::int32_t& i1, std::int32_t& i2);

// Lays the W-byte picture row at Buf along the 4-connected line from (x1, y1)
// to (x2, y2); (x1, y1) shows the row's first byte, (x2, y2) its last.
void Line_Copy(const BYTE* Buf, std::int32_t W, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2);

// Draws the OldW x OldH picture at Buf scaled to W x H and turned by Degrees
// about the frame point (X, Y). Degrees outside 0..359 draws nothing.
void Rotate(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t W, std::int32_t H,
            std::int32_t X, std::int32_t Y, std::int16_t Degrees);

// One frame's bookkeeping: the angle moves on 4 degrees, the zoom one step.
void Next_Angle_And_Size();
// Clears Scr and draws the picture at the current Angle and Size.
void Draw_Frame();

// The program from the mode switch to the return to text mode; gives the
// process's exit status.
int Rotate_Main();

// The whole program on the emulated PC (program.cpp), as its executable,
// or the page's module that holds both programs, runs it.
int Rotate_Program(int argc, char** argv);
