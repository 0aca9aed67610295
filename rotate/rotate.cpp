// rotate: the picture spinner. One unit: the driver, the CEL loading, the
// tables, the rotated rectangle scan and the textured line copy (its walk in
// line_walk.h). The planned drawing Rotate uses for speed is a unit of its
// own, planned_scan.cpp.
//
// The named values keep their 16-bit widths where that costs nothing, but
// coordinates, sizes and every product, sum and quotient are formed at 32 or
// 64 bits, so a picture too large for 16-bit arithmetic (above 129 x 129)
// still draws by the same formulas instead of wrapping; for smaller pictures
// the results are exactly the 16-bit ones.
#include "rotate/rotate.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "pc/pc.h"
#include "programs/descriptions.h"
#include "rotate/line_walk.h"
#include "rotate/planned_scan.h"

std::int16_t Angle = 0;
std::int16_t Size = 20;
std::int16_t SizeDir = 1;
BYTE* Scr = nullptr;

const char* const Picture_Name = programs::rotate.picture;
std::FILE* F = nullptr;
WORD BitMap_Width = 0;
WORD BitMap_Heigth = 0;
BYTE RGB[769];
BYTE* BitMap = nullptr;

std::int16_t Sine[360];
std::int16_t Cosine[360];

namespace {

constexpr long Header_Bytes = 800;  // 32 bytes of header, then the 768-byte palette
constexpr std::uint16_t Port_Keyboard = 0x60;
constexpr BYTE Esc_Release = programs::rotate.end_scan_code;

// The loading steps' failure text: the system's reason when the stream has
// one, otherwise the file simply ended too soon.
std::string Read_Problem(const char* What) {
  if (std::ferror(F)) return std::strerror(errno);
  return std::string("file ended while reading ") + What;
}

// The mark a CEL file begins with, its type word 9119h, little-endian.
constexpr BYTE Cel_Mark[2] = {0x19, 0x91};

// Everything between opening and closing F. Reads into locals and sets the
// globals only once the whole picture is in, so a refused file leaves them
// as Load_Picture cleared them.
std::string Read_Picture() {
  BYTE Head[6];  // type word, width, height
  const std::size_t Got = std::fread(Head, 1, sizeof Head, F);
  // A directory opens but cannot be read: report that before its "length".
  if (Got != sizeof Head && std::ferror(F)) return std::strerror(errno);

  // The length is checked before anything is allocated, so a damaged header
  // cannot ask for a huge block the file does not hold.
  if (std::fseek(F, 0, SEEK_END) != 0) return std::strerror(errno);
  const long Length = std::ftell(F);
  if (Length < 0) return std::strerror(errno);
  // The mark is not needed to load a picture, but a refused file without it
  // is most likely another kind of file, whose "size" would only mislead.
  const bool Marked = Got >= 2 && Head[0] == Cel_Mark[0] && Head[1] == Cel_Mark[1];
  const auto Refuse = [Marked](std::string Why) {
    return Marked ? Why : std::string("not a CEL picture (it does not begin with the mark 9119h)");
  };
  if (Got != sizeof Head) {
    return Refuse("file is " + std::to_string(Length) + " bytes, too short to hold the picture's size");
  }
  const WORD Width = static_cast<WORD>(Head[2] | Head[3] << 8);
  const WORD Heigth = static_cast<WORD>(Head[4] | Head[5] << 8);
  // Formed wide: a pixel count above 65535 is loaded whole.
  const std::size_t Pixels = std::size_t{Heigth} * Width;
  const unsigned long long Needed = Header_Bytes + static_cast<unsigned long long>(Pixels);
  if (static_cast<unsigned long long>(Length) < Needed) {
    return Refuse("file is " + std::to_string(Length) + " bytes, a " + std::to_string(Width) + " x " +
                  std::to_string(Heigth) + " picture needs " + std::to_string(Needed));
  }

  BYTE Palette[768];
  if (std::fseek(F, 32, SEEK_SET) != 0) return std::strerror(errno);
  if (std::fread(Palette, 1, sizeof Palette, F) != sizeof Palette) return Read_Problem("the palette");

  BYTE* const Block = new (std::nothrow) BYTE[Pixels];
  if (Block == nullptr) {
    return "not enough memory for a " + std::to_string(Width) + " x " + std::to_string(Heigth) + " picture";
  }
  if (std::fread(Block, 1, Pixels, F) != Pixels) {
    std::string Problem = Read_Problem("the pixels");  // before delete[] can touch errno
    delete[] Block;
    return Problem;
  }

  std::memcpy(RGB, Palette, sizeof Palette);
  // The last colour is always dark blue, whatever the file says.
  RGB[765] = 0;
  RGB[766] = 0;
  RGB[767] = 42;
  BitMap_Width = Width;
  BitMap_Heigth = Heigth;
  BitMap = Block;
  return "";
}

}  // namespace

std::string Load_Picture(const char* Name) {
  // A load replaces any earlier picture even when it fails, so the size
  // always describes the block BitMap points to (none: 0 x 0).
  delete[] BitMap;
  BitMap = nullptr;
  BitMap_Width = 0;
  BitMap_Heigth = 0;
  F = std::fopen(Name, "rb");
  if (F == nullptr) return std::strerror(errno);
  std::string Problem = Read_Picture();
  std::fclose(F);
  F = nullptr;
  return Problem;
}

void SETRGBBLOCK(WORD C, WORD CNT, const BYTE* BUF) {
  const WORD Count = static_cast<WORD>(3 * CNT);
  pc::outp(pc::kPortDacWriteIndex, static_cast<std::uint8_t>(C & 0xFF));
  if (Count != 0) pc::rep_outsb(pc::kPortDacData, BUF, Count);
}

void Make_Sine_Cosine_Table() {
  // The angle is formed in extended precision and then held as a double; the
  // function's value stays extended through the scaling. That keeps sine 90
  // and 270 and cosine 180 just inside +-128 (127, -127, -127), where a
  // double-precision evaluation would round them to +-128.
  for (std::int16_t I = 0; I < 360; ++I) {
    const double Radians = static_cast<double>(static_cast<long double>(I) * 3.14159265 / 180.0L);
    Sine[I] = static_cast<std::int16_t>(std::sin(static_cast<long double>(Radians)) * 128.0L);
    Cosine[I] = static_cast<std::int16_t>(std::cos(static_cast<long double>(Radians)) * 128.0L);
  }
}

void PutPixel(std::int32_t X, std::int32_t Y, BYTE Col) {
  // No clipping by coordinate: a point just left of column 0 lands at the end
  // of the row above. Only points outside the 64000 bytes are dropped.
  const std::int64_t Index = std::int64_t{Y} * Frame_Width + X;
  if (Index < 0 || Index >= Frame_Bytes) return;
  Scr[Index] = Col;
}

void SwapInt(std::int32_t& i1, std::int32_t& i2) {
  const std::int32_t dummy = i2;
  i2 = i1;
  i1 = dummy;
}

void Line_Copy(const BYTE* Buf, std::int32_t W, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2) {
  if (W <= 0) return;  // an empty row has nothing to show
  Walk_Line(W, x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y, std::int32_t Index) {
    PutPixel(x, y, Buf[Index]);
  });
}

void Rotate(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t W, std::int32_t H,
            std::int32_t X, std::int32_t Y, std::int16_t Degrees) {
  // With no lines to draw, or no picture rows to lay along them, there is
  // nothing to show (and no row inside the picture to fetch from).
  if (H <= 0 || OldH <= 0) return;
  // An angle outside the tables would read past them.
  if (Degrees < 0 || Degrees >= 360) return;
  const std::int32_t HalfW = W / 2;
  const std::int32_t HalfH = H / 2;
  const std::int32_t c = Cosine[Degrees];
  const std::int32_t s = Sine[Degrees];

  // Three corners of the W x H rectangle centred on the origin, turned and
  // moved to (X, Y); the lines run from corner 2 to corner 1 and step toward
  // corner 3, so the fourth corner is never needed.
  const std::int32_t X1 = X + (-HalfW * c - HalfH * s) / 128;
  const std::int32_t Y1 = Y + (-HalfW * s + HalfH * c) / 128;
  const std::int32_t X2 = X + (HalfW * c - HalfH * s) / 128;
  const std::int32_t Y2 = Y + (HalfW * s + HalfH * c) / 128;
  const std::int32_t X3 = X + (-HalfW * c + HalfH * s) / 128;
  const std::int32_t Y3 = Y + (-HalfW * s - HalfH * c) / 128;
  const std::int32_t DeltaX = X3 - X1;
  const std::int32_t DeltaY = Y3 - Y1;

  if (!Plain_Line_Copy) {
    Rotate_Planned(Buf, OldW, OldH, H, X1, Y1, X2, Y2, DeltaX, DeltaY);
    return;
  }
  for (std::int32_t TY = 0; TY < H; ++TY) {
    const auto sx = static_cast<std::int32_t>(std::int64_t{DeltaX} * TY / H);
    const auto sy = static_cast<std::int32_t>(std::int64_t{DeltaY} * TY / H);
    // TY < H keeps the row inside 0..OldH - 1.
    const std::int64_t r = std::int64_t{TY} * OldH / H;
    Line_Copy(Buf + r * OldW, OldW, X2 + sx, Y2 + sy, X1 + sx, Y1 + sy);
  }
}

void Next_Angle_And_Size() {
  Angle = static_cast<std::int16_t>((Angle + 4) % 360);
  Size = static_cast<std::int16_t>(Size + SizeDir);
  // The turn happens after the step, so 141 and 19 are drawn too.
  if (Size > 140 || Size < 20) SizeDir = static_cast<std::int16_t>(-SizeDir);
}

void Draw_Frame() {
  std::memset(Scr, 0, static_cast<std::size_t>(Frame_Bytes));
  Rotate(BitMap, BitMap_Width, BitMap_Heigth, std::int32_t{BitMap_Width} * Size / 100,
         std::int32_t{BitMap_Heigth} * Size / 100, 160, 100, Angle);
}

int Rotate_Main() {
  pc::int10(0x0013);
  const std::string Problem = Load_Picture(Picture_Name);
  if (!Problem.empty()) {
    // Said in text mode, where it can be read.
    pc::int10(0x0003);
    std::fprintf(stderr, "rotate: %s: %s\n", Picture_Name, Problem.c_str());
    // Typed in a terminal, the program finds no picture where its user
    // happens to be: say where it looks and what brings a picture along.
    if (Problem == std::strerror(ENOENT)) {
      std::fprintf(stderr,
                   "rotate: %s is read from the current folder; `mode13 rotate` runs rotate with a picture of its "
                   "own\n",
                   Picture_Name);
    }
    return 1;
  }
  SETRGBBLOCK(0, 256, RGB);
  Make_Sine_Cosine_Table();
  // The PC may run the program again from the start (to step back a
  // frame): what the run before held is given back first.
  delete[] Scr;
  Scr = new (std::nothrow) BYTE[Frame_Bytes];
  if (Scr == nullptr) {
    pc::int10(0x0003);
    std::fprintf(stderr, "rotate: not enough memory for the off-screen frame\n");
    return 1;
  }
  Angle = 0;
  Size = 20;
  SizeDir = 1;

  // One frame is always shown before the keyboard is looked at; only the
  // release of Esc ends the loop, so holding any key keeps it running.
  do {
    Next_Angle_And_Size();
    Draw_Frame();
    pc::block_copy(pc::frame_memory(), Scr, static_cast<std::size_t>(Frame_Bytes));
  } while (pc::inp(Port_Keyboard) != Esc_Release);

  delete[] Scr;
  Scr = nullptr;
  pc::int10(0x0003);
  return 0;
}
