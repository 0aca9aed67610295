// The page-based graphics layer of torvex: the mode set, three 320x200
// pages (0 is the screen, 1 and 2 are off-screen), a table of row offsets,
// the page that drawing goes to, and pixel, rectangle and whole-page
// operations on it.
#pragma once

#include <cstdint>

inline constexpr std::int32_t Page_Width = 320;
inline constexpr std::int32_t Page_Height = 200;
inline constexpr std::int32_t Page_Bytes = Page_Width * Page_Height;  // FA00h

// Pages[0] is the display's frame memory; Pages[1] and Pages[2] come from
// the heap in Alloc_Pages and keep their (released) addresses after
// Free_Pages.
extern std::uint8_t* Pages[3];
// Index into Pages of the page that Plot_Pixel, Get_Block, Put_Block and
// Load_PCX address.
extern int Active_Page;
// Row_Offset[y] = y * 320: the offset of row y in a page.
extern std::int32_t Row_Offset[Page_Height];
// The block cut out by Grab_Texture, row by row.
extern std::uint8_t* Texture;

void Init_Graphics();
void Alloc_Pages();
void Close_Graphics();
void Free_Pages();
void Set_Mode(int mode);
void Make_Row_Table();

void Clear_Page(int page);
// Both arguments are page addresses (entries of Pages), source first.
// Copying into Pages[0] shows the frame.
void Copy_Page(const std::uint8_t* source, std::uint8_t* destination);
void Set_Active_Page(int page);

// Points outside columns 0..319 or rows 0..199 are dropped.
void Plot_Pixel(std::int32_t x, std::int32_t y, std::uint8_t colour);
// Columns x1..x2-1 and rows y1..y2-1 of the active page into destination,
// row-major with the rectangle's own width as row length. Cells outside the
// page are skipped: their destination bytes are left as they were.
void Get_Block(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               std::uint8_t* destination);
// source into columns x..x+width-1 and rows y..y+height-1 of the active
// page; cells outside the page are not written (their source bytes are
// still stepped over).
void Put_Block(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
               const std::uint8_t* source);
// Texture = a new block of (x2-x1) x (y2-y1) bytes, filled by Get_Block.
void Grab_Texture(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
