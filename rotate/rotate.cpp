// rotate: the picture spinner. One unit: the driver, the CEL loading, the
// tables, the rotated rectangle scan and the textured line copy.
//
// The named values keep their 16-bit widths where that costs nothing, but
// coordinates, sizes and every product, sum and quotient are formed at 32 or
// 64 bits, so a picture too large for 16-bit arithmetic (above 129 x 129)
// still draws by the same formulas instead of wrapping; for smaller pictures
// the results are exactly the 16-bit ones.
#include "rotate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "display/pc.h"

std::int16_t Angle = 0;
std::int16_t Size = 20;
std::int16_t SizeDir = 1;
BYTE* Scr = nullptr;

const char* const Picture_Name = "Q'Varen.Cel";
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
constexpr BYTE Esc_Release = 0x81;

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

// The planned walk: each point's frame offset from the caller's start point
// and the row byte it shows, in drawing order. The frame is told by offset,
// so a line inside it may wrap from row to row and be longer than 320 + 200
// points; the capacity is a cap, and longer plans are not kept.
constexpr std::int32_t Path_Capacity = 1024;
// A point in one word, the row byte in the low half and the offset in the
// high half: drawing it then takes one load, and one shift parts the two.
using Path_Point = std::uint64_t;
constexpr Path_Point Point_At(std::int32_t Offset, std::int32_t Index) {
  return std::uint64_t{static_cast<std::uint32_t>(Offset)} << 32 | static_cast<std::uint32_t>(Index);
}
constexpr std::int64_t Offset_Of(Path_Point Point) { return static_cast<std::int64_t>(Point) >> 32; }
constexpr std::uint32_t Index_Of(Path_Point Point) { return static_cast<std::uint32_t>(Point); }
// Each list of points is followed by copies of its last point up to a
// multiple of four: storing a point again stores the same byte at the same
// place, after every other point of its line, and the drawing loops then
// need no tail (whose varying length a branch predictor keeps missing).
constexpr std::int32_t Padded(std::int32_t Count) { return (Count + 3) & ~3; }
void Pad(Path_Point* Points, std::int32_t Count) {
  for (std::int32_t k = Count; k < Padded(Count); ++k) Points[k] = Points[Count - 1];
}
Path_Point Path[Path_Capacity];
std::int32_t Path_Points = 0;  // 0: no plan
std::int32_t Path_W = 0;
std::int64_t Path_DX = 0;
std::int64_t Path_DY = 0;
std::int32_t Path_Low = 0;   // the least Offset
std::int32_t Path_High = 0;  // the greatest

// N * TY / H, truncated toward zero, for TY = 0, 1, 2, ... in turn: the
// exact quotient and remainder are stepped, with no division per step.
struct Quotient_Steps {
  bool Negative;
  std::int64_t Whole, Part, H;
  std::int64_t Quotient, Remainder;
};

Quotient_Steps Start_Steps(std::int64_t N, std::int64_t H) {
  return {N < 0, std::abs(N) / H, std::abs(N) % H, H, 0, 0};
}

std::int64_t Step_Value(const Quotient_Steps& Steps) {
  return Steps.Negative ? -Steps.Quotient : Steps.Quotient;
}

void Next_Step(Quotient_Steps& Steps) {
  // The carry as a value, not a branch: when it comes follows the slope,
  // which a branch predictor guesses wrong a good part of the time.
  Steps.Remainder += Steps.Part;
  const bool Carry = Steps.Remainder >= Steps.H;
  Steps.Remainder -= Carry ? Steps.H : 0;
  Steps.Quotient += Steps.Whole + Carry;
}

// Which offsets the plan holds, for telling what the next line covers:
// Stamp[Offset - Path_Low] is Stamp_Now for each. Kept when the plan spans
// fewer offsets than the frame has bytes, as every plan of a line that can
// lie inside it does.
std::uint8_t Stamp[Frame_Bytes];
std::uint8_t Stamp_Now = 0;

bool Path_Stamped() { return Path_Points != 0 && Path_High - Path_Low < Frame_Bytes; }

void Stamp_Path() {
  if (!Path_Stamped()) return;
  // A byte a mark keeps the table small; every 255 plans, before old marks
  // could match again, it is cleared.
  if (++Stamp_Now == 0) {
    std::fill_n(Stamp, Frame_Bytes, std::uint8_t{0});
    Stamp_Now = 1;
  }
  for (std::int32_t k = 0; k < Path_Points; ++k) Stamp[Offset_Of(Path[k]) - Path_Low] = Stamp_Now;
}

// The points of the plan that a line drawn (DX, DY) further on does not
// draw over: all a line needs to draw when that line comes next. From one
// line to the next the shift is at most a pixel each way, so there is a
// slot for each such shift, by (DY + 1) * 3 + DX + 1, worked out the first
// time a line of the plan meets it.
struct Uncovered_Path {
  std::uint64_t Plan;  // the plan it was worked out for; 0: none yet
  std::int32_t Points;
  Path_Point Point[Path_Capacity];
};
constexpr int Uncovered_Slots = 9;
Uncovered_Path Uncovered[Uncovered_Slots];
std::uint64_t Plan_Number = 0;

// nullptr when there is no such part: the whole plan is drawn then.
const Uncovered_Path* Path_Uncovered_By(std::int64_t DX, std::int64_t DY) {
  if (!Path_Stamped() || DX < -1 || DX > 1 || DY < -1 || DY > 1) return nullptr;
  Uncovered_Path& Part = Uncovered[(DY + 1) * 3 + DX + 1];
  if (Part.Plan == Plan_Number) return &Part;
  Part.Plan = Plan_Number;
  Part.Points = 0;
  // A point is covered when its offset, less the shift's, is on the path.
  // Each point is written and then kept or not, with no branch: whether a
  // point is covered follows no pattern a branch could learn.
  const std::int64_t From = DY * Frame_Width + DX + Path_Low;
  const auto Span = static_cast<std::uint64_t>(Path_High - Path_Low);
  for (std::int32_t k = 0; k < Path_Points; ++k) {
    const auto At = static_cast<std::uint64_t>(Offset_Of(Path[k]) - From);
    Part.Point[Part.Points] = Path[k];
    Part.Points += static_cast<int>(At > Span) | static_cast<int>(Stamp[std::min(At, Span)] != Stamp_Now);
  }
  Pad(Part.Point, Part.Points);
  return &Part;
}

// One line drawn by the plan: the frame offset of its caller's start point,
// its picture row and the points of the plan it draws, with their padding.
struct Planned_Line {
  std::int64_t Start;
  const BYTE* Row;
  const Path_Point* Points;
  std::int32_t Count;  // a multiple of four
};

// The frame index y * 320 + x grows with x and with y, so the plan's least
// and greatest offsets bound the whole line: when both land inside the
// frame, PutPixel would drop nothing and every store can go straight in.
bool Inside_Frame(std::int64_t Start) { return Start + Path_Low >= 0 && Start + Path_High < Frame_Bytes; }

void Draw_Planned(const Planned_Line& Line) {
  // Held apart from Line: a byte store could change Line as far as the
  // compiler knows, which would load it again for every point.
  BYTE* const To = Scr + Line.Start;
  const Path_Point* const Points = Line.Points;
  const BYTE* const Buf = Line.Row;
  const std::int32_t Count = Line.Count;
  // Four points a turn, all bytes fetched before any store, the stores in
  // walk order (two points of a line wider than the frame can share an
  // offset, and the later one shows): the stores then hold up no fetch, and
  // the loop's own count and test are paid once for four points.
  for (std::int32_t k = 0; k < Count; k += 4) {
    const Path_Point P0 = Points[k], P1 = Points[k + 1], P2 = Points[k + 2], P3 = Points[k + 3];
    const BYTE B0 = Buf[Index_Of(P0)], B1 = Buf[Index_Of(P1)], B2 = Buf[Index_Of(P2)], B3 = Buf[Index_Of(P3)];
    To[Offset_Of(P0)] = B0;
    To[Offset_Of(P1)] = B1;
    To[Offset_Of(P2)] = B2;
    To[Offset_Of(P3)] = B3;
  }
}

// Two lines one after the other that draw the same part of the plan, the
// part the second does not draw over: no point of the first is then a point
// of the second, so the two can be drawn side by side, one load of the plan
// serving both.
void Draw_Planned_Pair(const Planned_Line& First, const Planned_Line& Second) {
  BYTE* const To_First = Scr + First.Start;
  BYTE* const To_Second = Scr + Second.Start;
  const BYTE* const First_Row = First.Row;
  const BYTE* const Second_Row = Second.Row;
  const Path_Point* const Points = First.Points;
  const std::int32_t Count = First.Count;
  // Two points of the plan, four stores, a turn; the bytes fetched before
  // the stores, which keep walk order within each line, as in Draw_Planned.
  for (std::int32_t k = 0; k < Count; k += 2) {
    const Path_Point P0 = Points[k], P1 = Points[k + 1];
    const BYTE First0 = First_Row[Index_Of(P0)], Second0 = Second_Row[Index_Of(P0)];
    const BYTE First1 = First_Row[Index_Of(P1)], Second1 = Second_Row[Index_Of(P1)];
    To_First[Offset_Of(P0)] = First0;
    To_Second[Offset_Of(P0)] = Second0;
    To_First[Offset_Of(P1)] = First1;
    To_Second[Offset_Of(P1)] = Second1;
  }
}

}  // namespace

bool Plain_Line_Copy = false;

void Line_Copy(const BYTE* Buf, std::int32_t W, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2) {
  if (W <= 0) return;  // an empty row has nothing to show
  Walk_Line(W, x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y, std::int32_t Index) {
    PutPixel(x, y, Buf[Index]);
  });
}

void Plan_Lines(std::int32_t W, std::int32_t DX, std::int32_t DY) {
  Path_Points = 0;
  ++Plan_Number;
  if (W <= 0 || std::abs(std::int64_t{DX}) + std::abs(std::int64_t{DY}) >= Path_Capacity) return;
  Path_W = W;
  Path_DX = DX;
  Path_DY = DY;
  Path_Low = 0;
  Path_High = 0;
  Walk_Line(W, 0, 0, DX, DY, [](std::int32_t x, std::int32_t y, std::int32_t Index) {
    const std::int32_t Offset = y * Frame_Width + x;
    Path[Path_Points++] = Point_At(Offset, Index);
    Path_Low = std::min(Path_Low, Offset);
    Path_High = std::max(Path_High, Offset);
  });
  Pad(Path, Path_Points);
  Stamp_Path();
}

void Line_Copy_Planned(const BYTE* Buf, std::int32_t W, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2) {
  const std::int64_t Start = std::int64_t{y1} * Frame_Width + x1;
  if (Path_Points == 0 || W != Path_W || std::int64_t{x2} - x1 != Path_DX || std::int64_t{y2} - y1 != Path_DY ||
      !Inside_Frame(Start)) {
    Line_Copy(Buf, W, x1, y1, x2, y2);
    return;
  }
  Draw_Planned({Start, Buf, Path, Padded(Path_Points)});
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

  if (Plain_Line_Copy) {
    for (std::int32_t TY = 0; TY < H; ++TY) {
      const auto sx = static_cast<std::int32_t>(std::int64_t{DeltaX} * TY / H);
      const auto sy = static_cast<std::int32_t>(std::int64_t{DeltaY} * TY / H);
      // TY < H keeps the row inside 0..OldH - 1.
      const std::int64_t r = std::int64_t{TY} * OldH / H;
      Line_Copy(Buf + r * OldW, OldW, X2 + sx, Y2 + sy, X1 + sx, Y1 + sy);
    }
    return;
  }

  // The same lines, the shifts and rows stepped instead of divided. Every
  // line runs from corner 2's side to corner 1's, so all share one walk.
  // What the next line draws over (it comes later, so its bytes stay) is
  // left out: all of a line whose shift the next one shares, otherwise the
  // points the two have in common.
  Plan_Lines(OldW, X1 - X2, Y1 - Y2);
  Quotient_Steps Shift_X = Start_Steps(DeltaX, H);
  Quotient_Steps Shift_Y = Start_Steps(DeltaY, H);
  Quotient_Steps Row = Start_Steps(OldH, H);
  // A line inside the frame waits for the next drawn line, to be drawn with
  // it when the two draw the same part of the plan.
  Planned_Line Waiting{};
  const auto Draw_Waiting = [&Waiting] {
    if (Waiting.Points != nullptr) Draw_Planned(Waiting);
    Waiting.Points = nullptr;
  };
  for (std::int32_t TY = 0; TY < H; ++TY) {
    const std::int64_t sx = Step_Value(Shift_X);
    const std::int64_t sy = Step_Value(Shift_Y);
    Next_Step(Shift_X);
    Next_Step(Shift_Y);
    const std::int64_t Next_DX = Step_Value(Shift_X) - sx;
    const std::int64_t Next_DY = Step_Value(Shift_Y) - sy;
    const BYTE* const Row_Bytes = Buf + Step_Value(Row) * OldW;
    Next_Step(Row);
    if (TY + 1 < H && Next_DX == 0 && Next_DY == 0) continue;

    const auto x1 = static_cast<std::int32_t>(X2 + sx);
    const auto y1 = static_cast<std::int32_t>(Y2 + sy);
    const std::int64_t Start = std::int64_t{y1} * Frame_Width + x1;
    if (Path_Points == 0 || !Inside_Frame(Start)) {
      Draw_Waiting();
      Line_Copy(Row_Bytes, OldW, x1, y1, static_cast<std::int32_t>(X1 + sx), static_cast<std::int32_t>(Y1 + sy));
      continue;
    }
    const Uncovered_Path* Part = TY + 1 == H ? nullptr : Path_Uncovered_By(Next_DX, Next_DY);
    const Planned_Line Line{Start, Row_Bytes, Part ? Part->Point : Path, Padded(Part ? Part->Points : Path_Points)};
    // Only a part left uncovered pairs: two lines drawing the whole plan
    // may share points.
    if (Part != nullptr && Waiting.Points == Line.Points) {
      Draw_Planned_Pair(Waiting, Line);
      Waiting.Points = nullptr;
    } else {
      Draw_Waiting();
      Waiting = Line;
    }
  }
  Draw_Waiting();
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
    return 1;
  }
  SETRGBBLOCK(0, 256, RGB);
  Make_Sine_Cosine_Table();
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
