// torvex's fast drawing. Every line of one Rotate_Texture call has the same
// difference between its ends and the same row length, so Texture_Line's
// walk is made once a call: each pixel's page offset from the start point
// and its texel index. A line wholly inside the page is then drawn from
// that plan, with exactly Texture_Line's effect; any other line by
// Texture_Line itself. A rectangle wholly inside the page is drawn with no
// test a line, and of each line only what the next one does not draw over.
#include "torvex/planned_texture.h"

#include <algorithm>
#include <cstdlib>

#include "torvex/graphics.h"
#include "torvex/render.h"

bool Plain_Texture_Lines = false;

namespace {

// A line inside the page has at most 320 + 200 - 2 steps; longer plans are
// not kept.
constexpr std::int32_t Path_Capacity = 1024;
// A pixel in one word, the texel index in the low half and the offset in
// the high half: drawing it takes one load, and one shift parts the two.
using Path_Pixel = std::uint64_t;
constexpr Path_Pixel Pixel_At(std::int32_t Offset, std::int32_t Texel) {
  return std::uint64_t{static_cast<std::uint32_t>(Offset)} << 32 | static_cast<std::uint32_t>(Texel);
}
constexpr std::int64_t Offset_Of(Path_Pixel Pixel) { return static_cast<std::int64_t>(Pixel) >> 32; }
constexpr std::uint32_t Texel_Of(Path_Pixel Pixel) { return static_cast<std::uint32_t>(Pixel); }

Path_Pixel Path[Path_Capacity];  // in drawing order
std::int32_t Path_Pixels = 0;    // 0: no plan
std::int32_t Path_Row_Length = 0;
std::int32_t Path_DX = 0, Path_DY = 0;

// The texel index for each Path_Index 0..Total: Texel_Index's values, the
// quotient and remainder stepped instead of divided once a pixel.
std::int32_t Path_Texel[Path_Capacity];

// The path's columns in each of its rows, Row_First_X[1 + y - Path_Top] to
// Row_Last_X[1 + y - Path_Top]: a 4-connected walk that never turns back
// along either axis meets each row in one run. A row of none each side, so
// that a point a row off the path is looked up with no test of its range,
// and past them a spare slot for what the walk does not keep.
std::int32_t Path_Top = 0, Path_Rows = 0;
std::int32_t Row_First_X[Path_Capacity + 3], Row_Last_X[Path_Capacity + 3];
// Each pixel of Path as x and y from the start point.
struct Path_Point {
  std::int16_t X, Y;
};
Path_Point Path_XY[Path_Capacity];

// The pixels of the plan that the same line moved by a pixel at most each
// way does not draw over, one slot for each such move, by (DY + 1) * 3 +
// DX + 1, worked out the first time a line of the plan meets it.
struct Uncovered_Path {
  std::uint64_t Plan;  // the plan it was worked out for; 0: none yet
  std::int32_t Pixels;
  Path_Pixel Pixel[Path_Capacity];
};
Uncovered_Path Uncovered[9];
std::uint64_t Plan_Number = 0;

// Works out Part for the move (DX, DY). Kept out of line: inlined into the
// loop over the lines, it would leave that loop too few registers and
// itself fewer still.
[[gnu::noinline]] void Find_Uncovered(Uncovered_Path& Part, std::int32_t DX, std::int32_t DY) {
  Part.Plan = Plan_Number;
  // A pixel is covered when it, less the move, is on the path. Whether it
  // is follows no pattern a branch predictor could learn: each is stored,
  // and counted only when it is not.
  const std::int32_t* const First_X = Row_First_X + 1 - Path_Top - DY;
  const std::int32_t* const Last_X = Row_Last_X + 1 - Path_Top - DY;
  Path_Pixel* const Kept = Part.Pixel;
  const std::int32_t Count = Path_Pixels;
  std::int32_t Pixels = 0;
  for (std::int32_t k = 0; k < Count; ++k) {
    const std::int32_t x = Path_XY[k].X - DX, y = Path_XY[k].Y;
    Kept[Pixels] = Path[k];
    // x < First_X[y] or x > Last_X[y], from the sign bits: a flag set by a
    // comparison would be merged into a register the count depends on.
    Pixels += static_cast<std::int32_t>(static_cast<std::uint32_t>((x - First_X[y]) | (Last_X[y] - x)) >> 31);
  }
  Part.Pixels = Pixels;
}

const Uncovered_Path& Path_Uncovered_By(std::int32_t DX, std::int32_t DY) {
  Uncovered_Path& Part = Uncovered[(DY + 1) * 3 + DX + 1];
  if (Part.Plan != Plan_Number) Find_Uncovered(Part, DX, DY);
  return Part;
}

bool On_Page(std::int32_t X, std::int32_t Y) { return X >= 0 && X < Page_Width && Y >= 0 && Y < Page_Height; }

// Whether the line can be drawn from the plan: its row length and
// difference are the plan's, and both its ends are inside the page (the
// path never leaves the box of its ends, so Plot_Pixel would drop nothing).
bool Planned(std::int16_t Row_Length, std::int16_t Start_X, std::int16_t Start_Y, std::int16_t End_X,
             std::int16_t End_Y) {
  return Path_Pixels != 0 && Row_Length == Path_Row_Length && End_X - Start_X == Path_DX &&
         End_Y - Start_Y == Path_DY && On_Page(Start_X, Start_Y) && On_Page(End_X, End_Y);
}

// Draws Count pixels of a list, for the line whose start point is To. Four a
// turn, all texels fetched before any store; the last four are drawn again
// instead of a tail (no two pixels of a list share an offset, so a pixel
// drawn twice shows the same texel).
void Draw_Pixels(std::uint8_t* To, const std::uint8_t* Row_Texels, const Path_Pixel* Pixels, std::int32_t Count) {
  const auto Four = [To, Row_Texels, Pixels](std::int32_t k) {
    const Path_Pixel P0 = Pixels[k], P1 = Pixels[k + 1], P2 = Pixels[k + 2], P3 = Pixels[k + 3];
    const std::uint8_t T0 = Row_Texels[Texel_Of(P0)], T1 = Row_Texels[Texel_Of(P1)];
    const std::uint8_t T2 = Row_Texels[Texel_Of(P2)], T3 = Row_Texels[Texel_Of(P3)];
    To[Offset_Of(P0)] = T0;
    To[Offset_Of(P1)] = T1;
    To[Offset_Of(P2)] = T2;
    To[Offset_Of(P3)] = T3;
  };
  if (Count < 4) {
    for (std::int32_t k = 0; k < Count; ++k) To[Offset_Of(Pixels[k])] = Row_Texels[Texel_Of(Pixels[k])];
    return;
  }
  for (std::int32_t k = 0; k < Count - 4; k += 4) Four(k);
  Four(Count - 4);
}

// The steps of N * i / Divisor, truncated toward zero, from each i to the
// next: Sign * Whole, or Sign * (Whole + 1) where the remainder of
// |N| * i / Divisor, stepped with no division a line, carries. The carry
// is computed, not branched on (it follows no pattern a branch predictor
// could learn).
struct Quotient_Steps {
  std::int32_t Sign, Whole, Part, Divisor;
  std::int32_t Remainder;
};

Quotient_Steps Start_Steps(std::int32_t N, std::int32_t Divisor) {
  const std::int32_t Magnitude = std::abs(N);
  return {N < 0 ? -1 : 1, Magnitude / Divisor, Magnitude % Divisor, Divisor, 0};
}

// Draws Count pixels of one list for two lines in a row, starting at To_A
// and To_B with their own source rows, each pixel of the list loaded once
// for both. None of the first line's pixels is the second's, so the order
// of their stores does not matter. Two pixels a turn, the last two drawn
// again instead of a tail. Kept out of line, as Find_Uncovered is.
[[gnu::noinline]] void Draw_Two_Lines(std::uint8_t* To_A, const std::uint8_t* Row_A, std::uint8_t* To_B,
                                      const std::uint8_t* Row_B, const Path_Pixel* Pixels, std::int32_t Count) {
  const auto Two = [=](std::int32_t k) {
    const Path_Pixel P0 = Pixels[k], P1 = Pixels[k + 1];
    const std::uint8_t A0 = Row_A[Texel_Of(P0)], B0 = Row_B[Texel_Of(P0)];
    const std::uint8_t A1 = Row_A[Texel_Of(P1)], B1 = Row_B[Texel_Of(P1)];
    To_A[Offset_Of(P0)] = A0;
    To_B[Offset_Of(P0)] = B0;
    To_A[Offset_Of(P1)] = A1;
    To_B[Offset_Of(P1)] = B1;
  };
  if (Count < 2) {
    if (Count == 1) {
      const Path_Pixel P0 = Pixels[0];
      const std::uint8_t A0 = Row_A[Texel_Of(P0)], B0 = Row_B[Texel_Of(P0)];
      To_A[Offset_Of(P0)] = A0;
      To_B[Offset_Of(P0)] = B0;
    }
    return;
  }
  for (std::int32_t k = 0; k < Count - 2; k += 2) Two(k);
  Two(Count - 2);
}

// One step of the steps: 1 where it carries, else 0.
std::int32_t Carry_Of_Step(Quotient_Steps& Steps) {
  Steps.Remainder += Steps.Part;
  const std::int32_t Carry = Steps.Remainder >= Steps.Divisor;
  Steps.Remainder -= Carry * Steps.Divisor;
  return Carry;
}

// What a line draws when the next one is moved by the steps' whole parts
// plus the carries: its pixels less those the next line draws over, or
// all of them when the move is longer than a pixel either way.
struct Line_Pixels {
  const Path_Pixel* Pixels;
  std::int32_t Count;
};
[[gnu::noinline]] Line_Pixels Pixels_For_Move(const Quotient_Steps& X_Steps, const Quotient_Steps& Y_Steps,
                                              std::int32_t Carry_X, std::int32_t Carry_Y) {
  const std::int32_t DX = X_Steps.Sign * (X_Steps.Whole + Carry_X), DY = Y_Steps.Sign * (Y_Steps.Whole + Carry_Y);
  if (DX < -1 || DX > 1 || DY < -1 || DY > 1) return {Path, Path_Pixels};
  const Uncovered_Path& Part = Path_Uncovered_By(DX, DY);
  return {Part.Pixel, Part.Pixels};
}

// Height lines of the plan, the first starting at page offset Start, line
// i shifted by the steps' quotients for i and carrying source row
// Row_Steps' quotient. What the next line draws over (it comes later, so
// its texels stay) is left out. Each line is reached from the one before
// by one of four moves (each step's whole part, or one more), so the loop
// adds a move's page and source steps and picks its pixels from a table
// of four.
void Draw_Planned_Lines(const std::uint8_t* Source, std::int32_t Row_Length, std::int32_t Height, std::int32_t Start,
                        Quotient_Steps X_Steps, Quotient_Steps Y_Steps, Quotient_Steps Row_Steps) {
  std::int32_t Page_Step[4];
  Line_Pixels Moves[4];
  for (std::int32_t Carry_X = 0; Carry_X < 2; ++Carry_X) {
    for (std::int32_t Carry_Y = 0; Carry_Y < 2; ++Carry_Y) {
      Page_Step[Carry_X * 2 + Carry_Y] = X_Steps.Sign * (X_Steps.Whole + Carry_X) +
                                         Y_Steps.Sign * (Y_Steps.Whole + Carry_Y) * Page_Width;
      Moves[Carry_X * 2 + Carry_Y] = {nullptr, 0};
    }
  }
  const std::int32_t Row_Step[2] = {Row_Steps.Whole * Row_Length, (Row_Steps.Whole + 1) * Row_Length};
  std::uint8_t* To = Pages[Active_Page] + Start;
  const std::uint8_t* Row_Texels = Source;
  // To and Row_Texels are line i - 1's; Move and Row_Carry take it to line i.
  const auto Carries = [&] { return Carry_Of_Step(X_Steps) * 2 + Carry_Of_Step(Y_Steps); };
  std::int32_t Move = Carries(), Row_Carry = Carry_Of_Step(Row_Steps);
  for (std::int32_t i = 1; i < Height;) {
    // Worked out the first time a move is met.
    if (Moves[Move].Pixels == nullptr) Moves[Move] = Pixels_For_Move(X_Steps, Y_Steps, Move >> 1, Move & 1);
    const Line_Pixels Line = Moves[Move];
    if (i + 1 < Height) {
      const std::int32_t Next_Move = Carries(), Next_Row_Carry = Carry_Of_Step(Row_Steps);
      if (Next_Move == Move) {
        std::uint8_t* const To_B = To + Page_Step[Move];
        const std::uint8_t* const Row_B = Row_Texels + Row_Step[Row_Carry];
        Draw_Two_Lines(To, Row_Texels, To_B, Row_B, Line.Pixels, Line.Count);
        To = To_B + Page_Step[Move];
        Row_Texels = Row_B + Row_Step[Next_Row_Carry];
        i += 2;
        if (i < Height) {
          Move = Carries();
          Row_Carry = Carry_Of_Step(Row_Steps);
        }
        continue;
      }
      Draw_Pixels(To, Row_Texels, Line.Pixels, Line.Count);
      To += Page_Step[Move];
      Row_Texels += Row_Step[Row_Carry];
      Move = Next_Move;
      Row_Carry = Next_Row_Carry;
      ++i;
      continue;
    }
    Draw_Pixels(To, Row_Texels, Line.Pixels, Line.Count);
    To += Page_Step[Move];
    Row_Texels += Row_Step[Row_Carry];
    ++i;
  }
  Draw_Pixels(To, Row_Texels, Path, Path_Pixels);
}

// Texture_Line's walk from (0, 0) to (DX, DY), as Walk_Texture_Line makes
// it, into the plan: Path, Path_XY and Path_Pixels, and each row's first
// and last x along the walk in First_Visit[y] and Last_Visit[y]. Whether a
// step turns follows no pattern a branch predictor learns well, so nothing
// branches on it: each step puts its corner pixel in the next slot, and
// counts it only at a turn (otherwise the step's own pixel takes the
// slot); a row's first x is kept only where a turn starts the row, and
// goes to Spare_Visit otherwise.
template <bool X_Major>
void Plan_Walk(std::int32_t Major, std::int32_t Minor, std::int32_t Steps, std::int32_t Rise, std::int32_t Minor_Step,
               std::int32_t Path_Index, std::int32_t Index_Step, std::int32_t* First_Visit, std::int32_t* Last_Visit,
               std::int32_t* Spare_Visit) {
  const auto Put = [](std::int32_t At, std::int32_t Major_At, std::int32_t Minor_At, std::int32_t Index) {
    const std::int32_t x = X_Major ? Major_At : Minor_At, y = X_Major ? Minor_At : Major_At;
    Path_XY[At] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    Path[At] = Pixel_At(y * Page_Width + x, Path_Texel[Index]);
  };
  std::int32_t Error_Term = 2 * Rise - Steps;
  const std::int32_t Straight_Increment = 2 * Rise, Turn_Change = 2 * (Rise - Steps) - Straight_Increment;
  Put(0, Major, Minor, Path_Index);
  if (X_Major) {
    First_Visit[Minor] = Last_Visit[Minor] = Major;
  } else {
    First_Visit[Major] = Last_Visit[Major] = Minor;
  }
  std::int32_t Count = 1;
  for (std::int32_t Step = 0; Step < Steps; ++Step) {
    ++Major;
    // 1 where Error_Term >= 0, from its sign bit.
    const std::int32_t Turn = static_cast<std::int32_t>(~static_cast<std::uint32_t>(Error_Term) >> 31);
    Put(Count, Major, Minor, Path_Index + Index_Step);
    const std::int32_t Was_Minor = Minor;
    Count += Turn;
    Path_Index += Turn * Index_Step + Index_Step;
    Minor += Turn * Minor_Step;
    Error_Term += Straight_Increment + Turn * Turn_Change;
    Put(Count, Major, Minor, Path_Index);
    ++Count;
    if (X_Major) {
      // The row the step leaves (or stays in) and the row it enters.
      Last_Visit[Was_Minor] = Major;
      Last_Visit[Minor] = Major;
      *(Turn != 0 ? First_Visit + Minor : Spare_Visit) = Major;
    } else {
      // Every step enters a row: at its corner pixel, if any, then its own.
      First_Visit[Major] = Was_Minor;
      Last_Visit[Major] = Minor;
    }
  }
  Path_Pixels = Count;
}

}  // namespace

void Plan_Texture_Lines(std::int16_t Row_Length, std::int32_t DX, std::int32_t DY) {
  Path_Pixels = 0;
  ++Plan_Number;
  if (Row_Length <= 0 || std::abs(std::int64_t{DX}) + std::abs(std::int64_t{DY}) >= Path_Capacity) return;
  Path_Row_Length = Row_Length;
  Path_DX = DX;
  Path_DY = DY;
  const std::int32_t Total = std::abs(DX) + std::abs(DY);
  if (Total == 0) {
    Path_Texel[0] = 0;
  } else {
    // k * Row_Length / Total by a multiply: with the reciprocal rounded up
    // to 40 bits, its excess times k * Row_Length (below 2^10 and 2^25)
    // stays below 2^40, so each quotient is exact, and none waits on the
    // one before.
    const std::uint64_t Reciprocal = ((std::uint64_t{1} << 40) + static_cast<std::uint64_t>(Total) - 1) /
                                     static_cast<std::uint64_t>(Total);
    for (std::int32_t k = 0; k < Total; ++k) {
      Path_Texel[k] = static_cast<std::int32_t>(static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(Row_Length) *
                                                    Reciprocal >>
                                                40);
    }
    Path_Texel[Total] = Row_Length - 1;
  }

  // As Walk_Texture_Line: towards the greater major coordinate, Path_Index
  // still counting from (0, 0).
  const std::int32_t dx = std::abs(DX), dy = std::abs(DY);
  const bool X_Major = dx >= dy;
  const bool Reversed = X_Major ? DX < 0 : DY < 0;
  const std::int32_t Start_X = Reversed ? DX : 0, Start_Y = Reversed ? DY : 0;
  const std::int32_t End_X = Reversed ? 0 : DX, End_Y = Reversed ? 0 : DY;
  const std::int32_t Path_Index = Reversed ? Total : 0, Index_Step = Reversed ? -1 : 1;
  // Along the walk x never turns back, so a row's first and last pixels
  // along it are the ends of its run of columns.
  Path_Top = std::min(DY, 0);
  Path_Rows = dy + 1;
  const bool X_Rises = X_Major || End_X > Start_X;
  std::int32_t* const First_Visit = (X_Rises ? Row_First_X : Row_Last_X) + 1 - Path_Top;
  std::int32_t* const Last_Visit = (X_Rises ? Row_Last_X : Row_First_X) + 1 - Path_Top;
  if (X_Major) {
    Plan_Walk<true>(Start_X, Start_Y, dx, dy, End_Y > Start_Y ? 1 : -1, Path_Index, Index_Step, First_Visit,
                    Last_Visit, &Row_First_X[Path_Capacity + 2]);
  } else {
    Plan_Walk<false>(Start_Y, Start_X, dy, dx, End_X > Start_X ? 1 : -1, Path_Index, Index_Step, First_Visit,
                     Last_Visit, &Row_First_X[Path_Capacity + 2]);
  }
  Row_First_X[0] = Row_First_X[Path_Rows + 1] = Page_Width;
  Row_Last_X[0] = Row_Last_X[Path_Rows + 1] = -Page_Width;
}

void Texture_Line_Planned(const std::uint8_t* Row_Texels, std::int16_t Row_Length, std::int16_t Start_X,
                          std::int16_t Start_Y, std::int16_t End_X, std::int16_t End_Y) {
  if (!Planned(Row_Length, Start_X, Start_Y, End_X, End_Y)) {
    Texture_Line(Row_Texels, Row_Length, Start_X, Start_Y, End_X, End_Y);
    return;
  }
  Draw_Pixels(Pages[Active_Page] + Row_Offset[Start_Y] + Start_X, Row_Texels, Path, Path_Pixels);
}

bool Rotate_Texture_Planned(const std::uint8_t* Source, std::int16_t Source_Rows, std::int16_t Row_Length,
                            std::int16_t Height, std::int32_t Start_X, std::int32_t Start_Y, std::int32_t End_X,
                            std::int32_t End_Y, std::int16_t Scan_Step_X, std::int16_t Scan_Step_Y) {
  Plan_Texture_Lines(Row_Length, End_X - Start_X, End_Y - Start_Y);
  // Each line lies between the first (offset 0) and one moved by the whole
  // Scan_Step; when both and so all lie inside the page, they are drawn
  // from the plan with no test a line.
  if (Path_Pixels == 0 || !On_Page(Start_X, Start_Y) || !On_Page(End_X, End_Y) ||
      !On_Page(Start_X + Scan_Step_X, Start_Y + Scan_Step_Y) || !On_Page(End_X + Scan_Step_X, End_Y + Scan_Step_Y)) {
    return false;
  }
  Draw_Planned_Lines(Source, Row_Length, Height, Row_Offset[Start_Y] + Start_X, Start_Steps(Scan_Step_X, Height),
                     Start_Steps(Scan_Step_Y, Height), Start_Steps(Source_Rows, Height));
  return true;
}
