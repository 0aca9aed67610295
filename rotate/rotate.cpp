// rotate: the picture spinner. One unit: the driver, the CEL loading, the
// tables, the rotated rectangle scan and the textured line copy, in their
// plain form; then, in a section of its own, the planned drawing Rotate uses
// for speed.
//
// The named values keep their 16-bit widths where that costs nothing, but
// coordinates, sizes and every product, sum and quotient are formed at 32 or
// 64 bits, so a picture too large for 16-bit arithmetic (above 129 x 129)
// still draws by the same formulas instead of wrapping; for smaller pictures
// the results are exactly the 16-bit ones.
#include "rotate/rotate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "pc/pc.h"
#include "programs/descriptions.h"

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

constexpr std::int32_t Frame_Width = 320;
constexpr std::int64_t Frame_Bytes = 64000;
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

namespace {

// The walk of Line_Copy: calls Plot(x, y, Index) for each point in drawing
// order, Index being the row byte the point shows. W is at least 1.
template <typename Plot_Point>
void Walk_Line(std::int32_t W, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               Plot_Point Plot_At) {
  const bool YMajor = std::abs(x2 - x1) < std::abs(y2 - y1);
  const std::int32_t BitMap_Dif = std::abs(x2 - x1) + std::abs(y2 - y1);
  std::int32_t BitMap_Pos = 0;
  std::int32_t BitMap_Dir = 1;
  // Always drawn from the end with the smaller major coordinate, so the set
  // of points does not depend on the order of the ends; BitMap_Pos keeps
  // counting from the caller's start point.
  if (YMajor ? y1 > y2 : x1 > x2) {
    SwapInt(x1, x2);
    SwapInt(y1, y2);
    BitMap_Dir = -1;
    BitMap_Pos = BitMap_Dif;
  }

  // The proportional rule would fetch byte W at the caller's end point, one
  // past the row: that point shows the row's last byte instead, and a line
  // of one point shows the first.
  const auto Plot = [&](std::int32_t px, std::int32_t py) {
    std::int64_t Index = 0;
    if (BitMap_Pos >= BitMap_Dif) {
      Index = BitMap_Dif == 0 ? 0 : W - 1;
    } else {
      // 0 <= BitMap_Pos <= BitMap_Dif: the product is never negative, so
      // a 32-bit division, where it fits, truncates the same way and costs
      // far less than the 64-bit one.
      const std::int64_t Product = std::int64_t{BitMap_Pos} * W;
      Index = Product <= INT32_MAX ? static_cast<std::int32_t>(Product) / BitMap_Dif : Product / BitMap_Dif;
    }
    Plot_At(px, py, static_cast<std::int32_t>(Index));
  };

  std::int32_t x = x1;
  std::int32_t y = y1;
  if (YMajor) {
    const std::int32_t xincr = x2 > x1 ? 1 : -1;
    const std::int32_t dy = y2 - y1;
    const std::int32_t dx = std::abs(x2 - x1);
    std::int32_t d = 2 * dx - dy;
    const std::int32_t aincr = 2 * (dx - dy);
    const std::int32_t bincr = 2 * dx;
    Plot(x, y);
    for (y = y1 + 1; y <= y2; ++y) {
      if (d >= 0) {
        // A diagonal move: the extra point sits at the new y and the old x.
        BitMap_Pos += BitMap_Dir;
        Plot(x, y);
        x += xincr;
        d += aincr;
      } else {
        d += bincr;
      }
      BitMap_Pos += BitMap_Dir;
      Plot(x, y);
    }
  } else {
    const std::int32_t yincr = y2 > y1 ? 1 : -1;
    const std::int32_t dx = x2 - x1;
    const std::int32_t dy = std::abs(y2 - y1);
    std::int32_t d = 2 * dy - dx;
    const std::int32_t aincr = 2 * (dy - dx);
    const std::int32_t bincr = 2 * dy;
    Plot(x, y);
    for (x = x1 + 1; x <= x2; ++x) {
      if (d >= 0) {
        // A diagonal move: the extra point sits at the new x and the old y.
        BitMap_Pos += BitMap_Dir;
        Plot(x, y);
        y += yincr;
        d += aincr;
      } else {
        d += bincr;
      }
      BitMap_Pos += BitMap_Dir;
      Plot(x, y);
    }
  }
}

}  // namespace

void Line_Copy(const BYTE* Buf, std::int32_t W, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2) {
  if (W <= 0) return;  // an empty row has nothing to show
  Walk_Line(W, x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y, std::int32_t Index) {
    PutPixel(x, y, Buf[Index]);
  });
}

namespace {
// Rotate's lines, drawn from one plan of their shared walk; in the planned
// drawing section at the end.
void Rotate_Planned(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t H, std::int32_t X1,
                    std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t DeltaX, std::int32_t DeltaY);
}  // namespace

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

// ---------------------------------------------------------------------------
// Planned drawing. Every line of one Rotate call has the same end-to-end
// difference and row width, so Line_Copy's walk is made once a call: each
// point's frame offset from the line's start and the row byte it shows.
// Rotate then draws its lines from that plan, with exactly Line_Copy's
// effect; Plain_Line_Copy switches back to the plain form above, which the
// tests compare it with frame by frame.
// ---------------------------------------------------------------------------

bool Plain_Line_Copy = false;

namespace {

// The plan: each point of the walk as a frame offset from the line's start
// point and the row byte it shows, in order of offset, no offset twice.
// Within one line the order of the stores then no longer matters, and the
// points of a line that land in the frame are one run of the plan, found by
// two searches. The plan's tables grow with the lines (to a power of two
// points, so a zoom that grows a little each frame allocates only a few
// times over a run, never once a line); a plan too long for the memory
// there is, is not kept, and its lines are drawn by Line_Copy.
constexpr std::int32_t Least_Capacity = 1024;
std::int32_t Plan_Capacity = 0;
// A point in one word, the row byte in the low half and the offset in the
// high half: drawing it then takes one load, and one shift parts the two.
using Path_Point = std::uint64_t;
constexpr Path_Point Point_At(std::int32_t Offset, std::int32_t Index) {
  return std::uint64_t{static_cast<std::uint32_t>(Offset)} << 32 | static_cast<std::uint32_t>(Index);
}
constexpr std::int64_t Offset_Of(Path_Point Point) { return static_cast<std::int64_t>(Point) >> 32; }
constexpr std::uint32_t Index_Of(Path_Point Point) { return static_cast<std::uint32_t>(Point); }
std::unique_ptr<Path_Point[]> Path;
std::int32_t Path_Points = 0;  // 0: no plan
std::int32_t Path_Low = 0;     // the least offset, Path's first
std::int32_t Path_High = 0;    // the greatest, its last

// The walk as it comes, and, for a walk whose rows fall, where each row
// ends in it: Row_End[r + 1] is the walk index of the last point r rows up
// from the walk's first point, Row_End[0] is -1.
std::unique_ptr<Path_Point[]> Walk;
std::unique_ptr<std::int32_t[]> Row_End;

// Path is the walk in order of offset. Where x and y grow together the
// walk is in that order already. Otherwise a line steeper than 45 degrees
// has rows of one or two points, the two the wrong way round; a flatter one
// has its rows from the greatest y, each in order of x, and they are laid
// out again from the least y. Each point's place is worked out, with no
// branch on where a row ends (no pattern a branch predictor could learn).
// False if the result is not in order of offset: a flat line's rows so
// long (160 points or more) that one reaches past the next one's offsets,
// which the tables' shallowest slope, 2 in 127, never gives.
bool Order_Walk(std::int32_t Count, bool YMajor, bool Opposed) {
  if (!Opposed) {
    std::copy_n(Walk.get(), Count, Path.get());
  } else if (YMajor) {
    std::copy_n(Walk.get(), Count, Path.get());
    for (std::int32_t k = 1; k < Count; ++k) {
      const Path_Point Before = Path[k - 1], After = Path[k];
      const bool Swap = Offset_Of(After) < Offset_Of(Before);
      Path[k - 1] = Swap ? After : Before;
      Path[k] = Swap ? Before : After;
    }
  } else {
    // Point i of row r goes after the points of the rows that follow r in
    // the walk (Count - 1 - Row_End[r + 1] of them), on by its place in r.
    for (std::int32_t r = 0, i = 0; i < Count; ++r) {
      const std::int32_t Row_First = Row_End[r] + 1;
      const std::int32_t Row_Last = Row_End[r + 1];
      const std::int32_t Before = Count - 1 - Row_Last;
      for (; i <= Row_Last; ++i) Path[Before + i - Row_First] = Walk[i];
    }
  }
  Path_Points = Count;
  for (std::int32_t k = 1; k < Count; ++k) {
    if (Offset_Of(Path[k - 1]) >= Offset_Of(Path[k])) return false;
  }
  return true;
}

// N * TY / H, truncated toward zero, for TY = 0, 1, 2, ... in turn: the
// exact quotient and remainder of |N| * TY / H are stepped, with no
// division per step, and the quotient carries N's sign. The carry is added,
// not branched on: it follows no pattern a branch predictor could learn.
struct Quotient_Steps {
  std::int64_t Sign, Whole, Part, H;  // Whole is |N| / H with N's sign
  std::int64_t Quotient, Remainder;
};

Quotient_Steps Start_Steps(std::int64_t N, std::int64_t H) {
  const std::int64_t Sign = N < 0 ? -1 : 1;
  return {Sign, Sign * (std::abs(N) / H), std::abs(N) % H, H, 0, 0};
}

// The same steps from TY = From on.
Quotient_Steps Start_Steps_At(std::int64_t N, std::int64_t H, std::int64_t From) {
  Quotient_Steps Steps = Start_Steps(N, H);
  Steps.Quotient = Steps.Sign * (std::abs(N) * From / H);
  Steps.Remainder = std::abs(N) * From % H;
  return Steps;
}

std::int64_t Step_Value(const Quotient_Steps& Steps) { return Steps.Quotient; }

void Next_Step(Quotient_Steps& Steps) {
  Steps.Remainder += Steps.Part;
  const std::int64_t Carry = Steps.Remainder >= Steps.H;
  Steps.Remainder -= Carry * Steps.H;
  Steps.Quotient += Steps.Whole + Carry * Steps.Sign;
}

// Which offsets the plan holds, for telling what the next line covers:
// Stamp[Stamp_Margin + Offset - Path_Low] is Stamp_Now for each. Sized for
// the widest span a plan can have, a line of Plan_Capacity points, with a
// margin each side as wide as a shift of one pixel each way, so that a
// shifted offset is looked up with no test of its range.
constexpr std::int32_t Stamp_Margin = Frame_Width + 1;
std::int64_t Stamp_Bytes = 0;
std::unique_ptr<std::uint8_t[]> Stamp;
std::uint8_t Stamp_Now = 0;

void Stamp_Path() {
  // A byte a mark keeps the table small; every 255 plans, before old marks
  // could match again, it is cleared.
  if (++Stamp_Now == 0) {
    std::fill_n(Stamp.get(), Stamp_Bytes, std::uint8_t{0});
    Stamp_Now = 1;
  }
  std::uint8_t* const Marks = Stamp.get() + Stamp_Margin - Path_Low;
  const Path_Point* const Points = Path.get();  // read once: a byte store could alias the holder
  for (std::int32_t k = 0; k < Path_Points; ++k) Marks[Offset_Of(Points[k])] = Stamp_Now;
}

// The points of the plan that a line drawn (DX, DY) further on does not
// draw over: all a line needs to draw when that line comes next. From one
// line to the next the shift is at most a pixel each way, so there is a
// slot for each such shift, by (DY + 1) * 3 + DX + 1, worked out the first
// time a line of the plan meets it. A point left out lands where the next
// line's point lands, so it is out of the frame exactly when that one is.
struct Uncovered_Path {
  std::uint64_t Plan;  // the plan it was worked out for; 0: none yet
  std::int32_t Points;
  std::unique_ptr<Path_Point[]> Point;
  // Where the last line drawn from it was cut to the frame: the next line
  // that uses it lies a few pixels on, and so is cut a few points away.
  std::int32_t First_Seen, Last_Seen;
};
constexpr int Next_Slots = 9;
// A large picture's lines reach past the frame's left and right edges and
// so land in its bytes again a row up or down, over the lines that came
// some Fold_Lines before them: those far lines draw over most of a line
// too. Their shift from a line takes one of two values along each axis,
// so there is a slot for each such shift beside each of the next line's,
// by 9 + Next_Slot * 4 + Fold_Slot, for the points neither line draws over.
constexpr int Fold_Slots = 4;
constexpr int Uncovered_Slots = Next_Slots + Next_Slots * Fold_Slots;
Uncovered_Path Uncovered[Uncovered_Slots];
std::uint64_t Plan_Number = 0;

// Works out Part for the shift (DX, DY). Kept out of line: inlined into
// the loop over the lines, it would leave that loop too few registers.
[[gnu::noinline]] void Find_Uncovered(Uncovered_Path& Part, std::int64_t DX, std::int64_t DY) {
  Part.Plan = Plan_Number;
  Part.First_Seen = Part.Last_Seen = 0;
  // A point is covered when its offset, less the shift's, is on the path.
  // Whether it is follows no pattern either: each point is stored, and
  // counted only when it is not covered. The part keeps the plan's order of
  // offsets.
  const std::uint8_t* const Marks = Stamp.get() + Stamp_Margin - Path_Low - (DY * Frame_Width + DX);
  const std::uint8_t Now = Stamp_Now;
  const std::int32_t Count = Path_Points;
  Path_Point* const Kept = Part.Point.get();
  std::int32_t Points = 0;
  const Path_Point* const All = Path.get();
  for (std::int32_t k = 0; k < Count; ++k) {
    Kept[Points] = All[k];
    Points += Marks[Offset_Of(All[k])] != Now;
  }
  Part.Points = Points;
}

// Works out Part for the next line's shift (DX, DY) and a far line's
// frame offset Fold from the line's. A far line's shifted offsets reach
// past the stamps' span; they are looked up at its first or last byte
// instead, which no plan marks.
[[gnu::noinline]] void Find_Folded(Uncovered_Path& Part, std::int64_t DX, std::int64_t DY, std::int64_t Fold) {
  Part.Plan = Plan_Number;
  Part.First_Seen = Part.Last_Seen = 0;
  const std::uint8_t* const Marks = Stamp.get() + Stamp_Margin - Path_Low - (DY * Frame_Width + DX);
  const std::uint8_t* const Far_Marks = Stamp.get();
  const std::int64_t Far_Base = Stamp_Margin - Path_Low - Fold, Far_Last = Stamp_Bytes - 1;
  const std::uint8_t Now = Stamp_Now;
  const std::int32_t Count = Path_Points;
  Path_Point* const Kept = Part.Point.get();
  std::int32_t Points = 0;
  const Path_Point* const All = Path.get();
  for (std::int32_t k = 0; k < Count; ++k) {
    const std::int64_t Offset = Offset_Of(All[k]);
    Kept[Points] = All[k];
    Points += (Marks[Offset] != Now) & (Far_Marks[std::clamp<std::int64_t>(Offset + Far_Base, 0, Far_Last)] != Now);
  }
  Part.Points = Points;
}

// nullptr when there is no such part: the whole plan is drawn then.
// Fold_Slot is -1 where no far line is drawn after this one.
Uncovered_Path* Path_Uncovered_By(std::int64_t DX, std::int64_t DY, int Fold_Slot, std::int64_t Fold) {
  if (Path_Points == 0 || DX < -1 || DX > 1 || DY < -1 || DY > 1) return nullptr;
  const int Next_Slot = static_cast<int>((DY + 1) * 3 + DX + 1);
  if (Fold_Slot < 0) {
    Uncovered_Path& Part = Uncovered[Next_Slot];
    if (Part.Plan != Plan_Number) Find_Uncovered(Part, DX, DY);
    return &Part;
  }
  Uncovered_Path& Part = Uncovered[Next_Slots + Next_Slot * Fold_Slots + Fold_Slot];
  if (Part.Plan != Plan_Number) Find_Folded(Part, DX, DY, Fold);
  return &Part;
}

// The points First..Last - 1 of a list of the plan's points, for the line
// whose start point lies at frame offset Start and which shows picture row
// Buf. Four points a turn, all bytes fetched before any store: the stores
// then hold up no fetch, and the loop's own count and test are paid once
// for four points. The last four are drawn again instead of a tail (whose
// varying length a branch predictor keeps missing): no two points of a
// list share an offset, so a point drawn twice shows the same byte.
void Draw_Run(std::int64_t Start, const BYTE* Buf, const Path_Point* Points, std::int32_t First, std::int32_t Last) {
  BYTE* const To = Scr + Start;
  const auto Four = [To, Buf, Points](std::int32_t k) {
    const Path_Point P0 = Points[k], P1 = Points[k + 1], P2 = Points[k + 2], P3 = Points[k + 3];
    const BYTE B0 = Buf[Index_Of(P0)], B1 = Buf[Index_Of(P1)], B2 = Buf[Index_Of(P2)], B3 = Buf[Index_Of(P3)];
    To[Offset_Of(P0)] = B0;
    To[Offset_Of(P1)] = B1;
    To[Offset_Of(P2)] = B2;
    To[Offset_Of(P3)] = B3;
  };
  if (Last - First < 4) {
    for (std::int32_t k = First; k < Last; ++k) To[Offset_Of(Points[k])] = Buf[Index_Of(Points[k])];
    return;
  }
  for (std::int32_t k = First; k < Last - 4; k += 4) Four(k);
  Four(Last - 4);
}

// The first of Count points in order of offset whose offset is Bound or
// more: a binary search whose halving is a conditional move, not a branch
// (which way it goes follows no pattern a branch predictor could learn).
std::int32_t First_From(const Path_Point* Points, std::int32_t Count, std::int64_t Bound) {
  if (Count == 0) return 0;
  std::int32_t Base = 0;
  while (Count > 1) {
    const std::int32_t Half = Count / 2;
    Base += Offset_Of(Points[Base + Half]) < Bound ? Half : 0;
    Count -= Half;
  }
  return Base + static_cast<std::int32_t>(Offset_Of(Points[Base]) < Bound);
}

// The same from the index Seen, where the list was last cut, stepping
// through the few points between there and here; Seen is moved on.
// Lines a list draws in turn lie a pixel or so apart, so their cuts are a
// few points apart, where a search would take a dozen dependent loads.
std::int32_t First_From_Seen(const Path_Point* Points, std::int32_t Count, std::int64_t Bound, std::int32_t& Seen) {
  std::int32_t At = Seen;
  while (At < Count && Offset_Of(Points[At]) < Bound) ++At;
  while (At > 0 && Offset_Of(Points[At - 1]) >= Bound) --At;
  Seen = At;
  return At;
}

// Line_Copy's points and bytes for a line of row width W from (0, 0) to
// (DX, DY), planned once for all lines of one Rotate call.
// Room in the plan's tables for a walk of Points points: true when there
// is. Grown to the next power of two, all the tables at once; a failed
// allocation leaves none, and the next plan tries again.
bool Reserve_Plan(std::int64_t Points) {
  if (Points <= Plan_Capacity) return true;
  std::int64_t Capacity = Least_Capacity;
  while (Capacity < Points) Capacity *= 2;
  // The stamps' span, Capacity rows and columns, must stay an int32 offset.
  if (Capacity > INT32_MAX / (2 * (Frame_Width + 1))) return false;
  Plan_Capacity = 0;
  Path.reset();
  Walk.reset();
  Row_End.reset();
  Stamp.reset();
  for (Uncovered_Path& Part : Uncovered) Part.Point.reset();
  const auto Size = static_cast<std::size_t>(Capacity);
  const std::int64_t Marks = Capacity * (Frame_Width + 1) + 2 * Stamp_Margin;
  Path.reset(new (std::nothrow) Path_Point[Size]);
  Walk.reset(new (std::nothrow) Path_Point[Size]);
  Row_End.reset(new (std::nothrow) std::int32_t[Size + 1]);
  Stamp.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(Marks)]());
  bool Whole = Path && Walk && Row_End && Stamp;
  for (Uncovered_Path& Part : Uncovered) {
    Part.Plan = 0;
    if (Whole) Part.Point.reset(new (std::nothrow) Path_Point[Size]);
    Whole = Whole && Part.Point;
  }
  if (!Whole) return false;
  Stamp_Bytes = Marks;
  Stamp_Now = 0;
  Plan_Capacity = static_cast<std::int32_t>(Capacity);
  return true;
}

void Plan_Lines(std::int32_t W, std::int32_t DX, std::int32_t DY) {
  Path_Points = 0;
  ++Plan_Number;
  const std::int64_t Points = std::abs(std::int64_t{DX}) + std::abs(std::int64_t{DY}) + 1;
  if (W <= 0 || !Reserve_Plan(Points)) return;
  // Walk_Line starts from the end with the smaller major coordinate.
  const bool YMajor = std::abs(DX) < std::abs(DY);
  const std::int32_t First_Y = (YMajor ? DY < 0 : DX < 0) ? DY : 0;
  std::int32_t Count = 0;
  Row_End[0] = -1;
  Walk_Line(W, 0, 0, DX, DY, [First_Y, &Count](std::int32_t x, std::int32_t y, std::int32_t Index) {
    // Written for every point, read only for a walk whose rows fall.
    Row_End[std::clamp(First_Y - y, 0, Plan_Capacity - 1) + 1] = Count;
    Walk[Count++] = Point_At(y * Frame_Width + x, Index);
  });
  if (!Order_Walk(Count, YMajor, DX != 0 && DY != 0 && (DX < 0) != (DY < 0))) {
    Path_Points = 0;
    return;
  }
  Path_Low = static_cast<std::int32_t>(Offset_Of(Path[0]));
  Path_High = static_cast<std::int32_t>(Offset_Of(Path[Path_Points - 1]));
  Stamp_Path();
}

// How many lines on from a line the one lies whose points land, in the
// frame's bytes, along the line itself a row up or down: the line moved by
// (320, -1) or (-320, 1) is parallel to the line that many lines on. 0
// where there is none that could draw over a line (fewer than 2 lines on,
// past the last line, or moved along it further than the line reaches).
// It only chooses which points a line leaves to be drawn again by a later
// line; any value leaves the frame the same.
std::int64_t Lines_To_Fold(std::int64_t H, std::int64_t LX, std::int64_t LY, std::int64_t DeltaX,
                           std::int64_t DeltaY) {
  const std::int64_t Across = std::abs(DeltaX * LY - DeltaY * LX);
  if (Across == 0) return 0;
  const std::int64_t Wrap = std::abs(H * (Frame_Width * LY + LX));
  const std::int64_t Lines = (2 * Wrap + Across) / (2 * Across);
  if (Lines < 2 || Lines >= H) return 0;
  const std::int64_t FX = DeltaX * Lines / H, FY = DeltaY * Lines / H;
  const std::int64_t Along = std::min(std::abs(Frame_Width - FX) + std::abs(-1 - FY),
                                      std::abs(-Frame_Width - FX) + std::abs(1 - FY));
  return Along < std::abs(LX) + std::abs(LY) ? Lines : 0;
}

// The lines of one call from the plan. Folding: whether each line also
// leaves out what the line Fold_Lines on draws over; a template, so that
// pictures whose lines never fold pay nothing for it.
template <bool Folding>
void Draw_Lines(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t H, std::int32_t X1,
                std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t DeltaX, std::int32_t DeltaY,
                std::int64_t Fold_Lines) {
  Quotient_Steps Shift_X = Start_Steps(DeltaX, H);
  Quotient_Steps Shift_Y = Start_Steps(DeltaY, H);
  Quotient_Steps Row = Start_Steps(OldH, H);
  // The far line's shifts, Fold_Lines ahead, and the lesser of the two
  // values each can differ from the line's by.
  Quotient_Steps Fold_X = Start_Steps_At(DeltaX, H, Fold_Lines);
  Quotient_Steps Fold_Y = Start_Steps_At(DeltaY, H, Fold_Lines);
  const std::int64_t Fold_Least_X = std::abs(std::int64_t{DeltaX}) * Fold_Lines / H;
  const std::int64_t Fold_Least_Y = std::abs(std::int64_t{DeltaY}) * Fold_Lines / H;
  for (std::int32_t TY = 0; TY < H; ++TY) {
    const std::int64_t sx = Step_Value(Shift_X);
    const std::int64_t sy = Step_Value(Shift_Y);
    Next_Step(Shift_X);
    Next_Step(Shift_Y);
    std::int64_t Fold_DX = 0, Fold_DY = 0;
    if constexpr (Folding) {
      Fold_DX = Step_Value(Fold_X) - sx;
      Fold_DY = Step_Value(Fold_Y) - sy;
      Next_Step(Fold_X);
      Next_Step(Fold_Y);
    }
    const std::int64_t Next_DX = Step_Value(Shift_X) - sx;
    const std::int64_t Next_DY = Step_Value(Shift_Y) - sy;
    const BYTE* const Row_Bytes = Buf + Step_Value(Row) * OldW;
    Next_Step(Row);
    if (TY + 1 < H && Next_DX == 0 && Next_DY == 0) continue;

    const auto x1 = static_cast<std::int32_t>(X2 + sx);
    const auto y1 = static_cast<std::int32_t>(Y2 + sy);
    if (Path_Points == 0) {
      Line_Copy(Row_Bytes, OldW, x1, y1, static_cast<std::int32_t>(X1 + sx), static_cast<std::int32_t>(Y1 + sy));
      continue;
    }
    const std::int64_t Start = std::int64_t{y1} * Frame_Width + x1;
    // A line of a large picture often lands wholly outside the frame's bytes.
    if (Start + Path_High < 0 || Start + Path_Low >= Frame_Bytes) continue;
    const int Fold_Slot =
        Folding && TY + Fold_Lines < H
            ? static_cast<int>((std::abs(Fold_DX) - Fold_Least_X) * 2 + std::abs(Fold_DY) - Fold_Least_Y)
            : -1;
    Uncovered_Path* Part =
        TY + 1 == H ? nullptr : Path_Uncovered_By(Next_DX, Next_DY, Fold_Slot, Fold_DY * Frame_Width + Fold_DX);
    const Path_Point* const List = Part ? Part->Point.get() : Path.get();
    const std::int32_t Count = Part ? Part->Points : Path_Points;
    // PutPixel drops exactly the points outside the frame's bytes: in order
    // of offset, those before the run that lands in it and those after.
    std::int32_t First = 0;
    std::int32_t Last = Count;
    if (Count > 0 && Start + Offset_Of(List[0]) < 0) {
      First = Part ? First_From_Seen(List, Count, -Start, Part->First_Seen) : First_From(List, Count, -Start);
    }
    if (Count > 0 && Start + Offset_Of(List[Count - 1]) >= Frame_Bytes) {
      Last = Part ? First_From_Seen(List, Count, Frame_Bytes - Start, Part->Last_Seen)
                  : First_From(List, Count, Frame_Bytes - Start);
    }
    Draw_Run(Start, Row_Bytes, List, First, Last);
  }
}

void Rotate_Planned(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t H, std::int32_t X1,
                    std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t DeltaX, std::int32_t DeltaY) {
  // The same lines, the shifts and rows stepped instead of divided. Every
  // line runs from corner 2's side to corner 1's, so all share one walk.
  // What the next line draws over (it comes later, so its bytes stay) is
  // left out: all of a line whose shift the next one shares, otherwise the
  // points the two have in common; and, for a picture whose lines reach
  // past the frame's sides, what the line that folds onto it draws over.
  Plan_Lines(OldW, X1 - X2, Y1 - Y2);
  const std::int64_t Fold_Lines = Path_Points == 0 ? 0 : Lines_To_Fold(H, X1 - X2, Y1 - Y2, DeltaX, DeltaY);
  if (Fold_Lines != 0) {
    Draw_Lines<true>(Buf, OldW, OldH, H, X1, Y1, X2, Y2, DeltaX, DeltaY, Fold_Lines);
  } else {
    Draw_Lines<false>(Buf, OldW, OldH, H, X1, Y1, X2, Y2, DeltaX, DeltaY, 0);
  }
}

}  // namespace
