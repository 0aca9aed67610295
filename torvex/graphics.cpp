#include "torvex/graphics.h"

#include <cstring>

#include "pc/pc.h"

std::uint8_t* Pages[3] = {nullptr, nullptr, nullptr};
int Active_Page = 0;
std::int32_t Row_Offset[Page_Height] = {};
std::uint8_t* Texture = nullptr;

namespace {

constexpr int Mode_13h = 0x13;
constexpr int Mode_Text = 0x03;

bool Inside_Page(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < Page_Width && y >= 0 && y < Page_Height;
}

}  // namespace

void Init_Graphics() {
  Set_Mode(Mode_13h);
  Make_Row_Table();
  Alloc_Pages();
}

void Alloc_Pages() {
  Pages[0] = pc::frame_memory();
  for (int page = 1; page <= 2; ++page) {
    // The PC may run the program again from the start (to step back a
    // frame): what the run before held is given back first.
    delete[] Pages[page];
    Pages[page] = new std::uint8_t[Page_Bytes];
    std::memset(Pages[page], 0, Page_Bytes);
  }
}

void Close_Graphics() {
  Free_Pages();
  Set_Mode(Mode_Text);
}

void Free_Pages() {
  delete[] Pages[1];
  delete[] Pages[2];
  Pages[1] = Pages[2] = nullptr;
}

void Set_Mode(int mode) {
  // One register block for the call and its results; only AX matters to
  // the BIOS mode set (AH = 0, AL = mode).
  pc::Registers regs;
  regs.eax = static_cast<std::uint32_t>(mode) & 0xFFFFu;
  pc::int386(0x10, regs, regs);
}

void Make_Row_Table() {
  for (std::int32_t y = 0; y < Page_Height; ++y) Row_Offset[y] = y * Page_Width;
}

void Clear_Page(int page) { std::memset(Pages[page], 0, Page_Bytes); }

void Copy_Page(const std::uint8_t* source, std::uint8_t* destination) {
  pc::block_copy(destination, source, Page_Bytes);
}

void Set_Active_Page(int page) { Active_Page = page; }

void Plot_Pixel(std::int32_t x, std::int32_t y, std::uint8_t colour) {
  if (!Inside_Page(x, y)) return;
  Pages[Active_Page][Row_Offset[y] + x] = colour;
}

void Get_Block(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               std::uint8_t* destination) {
  const std::uint8_t* page = Pages[Active_Page];
  std::size_t index = 0;
  for (std::int32_t y = y1; y < y2; ++y) {
    for (std::int32_t x = x1; x < x2; ++x, ++index) {
      if (Inside_Page(x, y)) destination[index] = page[Row_Offset[y] + x];
    }
  }
}

void Put_Block(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
               const std::uint8_t* source) {
  std::uint8_t* page = Pages[Active_Page];
  std::size_t index = 0;
  for (std::int32_t r = 0; r < height; ++r) {
    // Widened so that a corner near the end of the integer range cannot wrap.
    const std::int64_t row = std::int64_t{y} + r;
    for (std::int32_t c = 0; c < width; ++c, ++index) {
      const std::int64_t column = std::int64_t{x} + c;
      if (Inside_Page(column, row)) page[Row_Offset[row] + column] = source[index];
    }
  }
}

void Grab_Texture(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // An empty or inverted rectangle gives an empty block rather than a
  // negative size; the differences are taken at 64 bits, as two far-apart
  // 32-bit corners can be more than 2^31 apart.
  const std::size_t width = x2 > x1 ? static_cast<std::size_t>(std::int64_t{x2} - x1) : 0;
  const std::size_t height = y2 > y1 ? static_cast<std::size_t>(std::int64_t{y2} - y1) : 0;
  delete[] Texture;  // a run before this one's, as the pages
  Texture = new std::uint8_t[width * height];
  Get_Block(x1, y1, x2, y2, Texture);
}
