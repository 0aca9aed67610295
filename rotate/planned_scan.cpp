// Rotate's lines drawn from one plan of their shared walk. Every line of
// one Rotate call has the same end-to-end difference and row width, so
// Line_Copy's walk is made once a call: each point's frame offset from the
// line's start and the row byte it shows. The lines are then drawn from
// that plan with exactly Line_Copy's effect; Plain_Line_Copy switches back
// to the plain form, which the tests compare it with frame by frame.
#include "rotate/planned_scan.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "rotate/line_walk.h"
#include "rotate/rotate.h"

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
// The moved line mostly falls between two far lines, Fold_Lines and one
// beside it, Second_Lines: each draws over part of it, the two together
// nearly all. What the second leaves is worked out from what the next and
// the first leave, a slot for each of its two shifts along each axis too,
// by (Next_Slot * 4 + Fold_Slot) * 4 + Second_Slot. Their lists are made
// the first time they are met, at the plan's capacity.
Uncovered_Path Refolded[Next_Slots * Fold_Slots * Fold_Slots];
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

// Works out Part from From, the points the next line and the first far
// line leave, for the second far line's frame offset Second from the
// line's. False when there is no room for its list: From is drawn then.
[[gnu::noinline]] bool Find_Refolded(Uncovered_Path& Part, const Uncovered_Path& From, std::int64_t Second) {
  if (!Part.Point) {
    Part.Point.reset(new (std::nothrow) Path_Point[static_cast<std::size_t>(Plan_Capacity)]);
    if (!Part.Point) return false;
  }
  Part.Plan = Plan_Number;
  Part.First_Seen = Part.Last_Seen = 0;
  const std::uint8_t* const Far_Marks = Stamp.get();
  const std::int64_t Far_Base = Stamp_Margin - Path_Low - Second, Far_Last = Stamp_Bytes - 1;
  const std::uint8_t Now = Stamp_Now;
  const std::int32_t Count = From.Points;
  Path_Point* const Kept = Part.Point.get();
  std::int32_t Points = 0;
  const Path_Point* const All = From.Point.get();
  for (std::int32_t k = 0; k < Count; ++k) {
    Kept[Points] = All[k];
    Points += Far_Marks[std::clamp<std::int64_t>(Offset_Of(All[k]) + Far_Base, 0, Far_Last)] != Now;
  }
  Part.Points = Points;
  return true;
}

// nullptr when there is no such part: the whole plan is drawn then.
// Fold_Slot is -1 where no far line is drawn after this one, Second_Slot
// where no second one is.
Uncovered_Path* Path_Uncovered_By(std::int64_t DX, std::int64_t DY, int Fold_Slot, std::int64_t Fold, int Second_Slot,
                                  std::int64_t Second) {
  if (Path_Points == 0 || DX < -1 || DX > 1 || DY < -1 || DY > 1) return nullptr;
  const int Next_Slot = static_cast<int>((DY + 1) * 3 + DX + 1);
  if (Fold_Slot < 0) {
    Uncovered_Path& Part = Uncovered[Next_Slot];
    if (Part.Plan != Plan_Number) Find_Uncovered(Part, DX, DY);
    return &Part;
  }
  Uncovered_Path& Part = Uncovered[Next_Slots + Next_Slot * Fold_Slots + Fold_Slot];
  if (Part.Plan != Plan_Number) Find_Folded(Part, DX, DY, Fold);
  if (Second_Slot < 0) return &Part;
  Uncovered_Path& Less = Refolded[(Next_Slot * Fold_Slots + Fold_Slot) * Fold_Slots + Second_Slot];
  if (Less.Plan == Plan_Number) return &Less;
  return Find_Refolded(Less, Part, Second) ? &Less : &Part;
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
  for (Uncovered_Path& Part : Refolded) {
    Part.Point.reset();
    Part.Plan = 0;
  }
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

// How many lines on from a line the ones lie whose points land, in the
// frame's bytes, along the line itself a row up or down: the line moved by
// (320, -1) or (-320, 1) is parallel to the lines that many lines on, and
// lies between two of them, First the nearer, Second the other (0 where
// there is no such line). First is 0 where no line could draw over a line
// (fewer than 2 lines on, past the last line, or moved along it further
// than the line reaches). They only choose which points a line leaves to
// be drawn again by a later line; any values leave the frame the same.
struct Fold_Lines {
  std::int64_t First, Second;
};

Fold_Lines Lines_To_Fold(std::int64_t H, std::int64_t LX, std::int64_t LY, std::int64_t DeltaX, std::int64_t DeltaY) {
  const std::int64_t Across = std::abs(DeltaX * LY - DeltaY * LX);
  if (Across == 0) return {0, 0};
  const std::int64_t Wrap = std::abs(H * (Frame_Width * LY + LX));
  const std::int64_t Lines = (2 * Wrap + Across) / (2 * Across);
  if (Lines < 2 || Lines >= H) return {0, 0};
  const std::int64_t FX = DeltaX * Lines / H, FY = DeltaY * Lines / H;
  const std::int64_t Along = std::min(std::abs(Frame_Width - FX) + std::abs(-1 - FY),
                                      std::abs(-Frame_Width - FX) + std::abs(1 - FY));
  if (Along >= std::abs(LX) + std::abs(LY)) return {0, 0};
  const std::int64_t Second = Wrap / Across == Lines ? Lines + 1 : Lines - 1;
  return {Lines, Second >= 2 && Second < H ? Second : 0};
}

// A far line's shift from each line in turn, Lines on: along each axis,
// N * (TY + Lines) / H less N * TY / H, which is Least or Least + 1 times
// N's sign, the one more where the remainders of |N| * TY / H and of
// |N| * Lines / H (Part) together reach H. So it is read off the line's
// own steps, not stepped beside them.
struct Far_Line {
  std::int64_t Lines;
  std::int64_t Least_X, Least_Y, Part_X, Part_Y;
  std::int64_t Carry_X, Carry_Y;  // the current line's
};

Far_Line Start_Far_Line(std::int64_t DeltaX, std::int64_t DeltaY, std::int64_t H, std::int64_t Lines) {
  return {Lines, std::abs(DeltaX) * Lines / H, std::abs(DeltaY) * Lines / H, std::abs(DeltaX) * Lines % H,
          std::abs(DeltaY) * Lines % H, 0, 0};
}

// Its shift from the line whose shifts' steps, not yet moved on, are X, Y.
void Find_Far_Shift(Far_Line& Far, const Quotient_Steps& X, const Quotient_Steps& Y) {
  Far.Carry_X = X.Remainder + Far.Part_X >= X.H;
  Far.Carry_Y = Y.Remainder + Far.Part_Y >= Y.H;
}

// Its slot for line TY of H, by its shift, -1 where there is no such line.
int Far_Slot(const Far_Line& Far, std::int64_t TY, std::int64_t H) {
  if (Far.Lines == 0 || TY + Far.Lines >= H) return -1;
  return static_cast<int>(Far.Carry_X * 2 + Far.Carry_Y);
}

std::int64_t Far_Offset(const Far_Line& Far, const Quotient_Steps& X, const Quotient_Steps& Y) {
  return Y.Sign * (Far.Least_Y + Far.Carry_Y) * Frame_Width + X.Sign * (Far.Least_X + Far.Carry_X);
}

// The lines of one call from the plan. Folding: whether each line also
// leaves out what the far lines on draw over; a template, so that pictures
// whose lines never fold pay nothing for it.
template <bool Folding>
void Draw_Lines(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t H, std::int32_t X1,
                std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t DeltaX, std::int32_t DeltaY,
                Fold_Lines Folds) {
  Quotient_Steps Shift_X = Start_Steps(DeltaX, H);
  Quotient_Steps Shift_Y = Start_Steps(DeltaY, H);
  Quotient_Steps Row = Start_Steps(OldH, H);
  Far_Line Fold = Start_Far_Line(DeltaX, DeltaY, H, Folds.First);
  Far_Line Second = Start_Far_Line(DeltaX, DeltaY, H, Folds.Second);
  for (std::int32_t TY = 0; TY < H; ++TY) {
    const std::int64_t sx = Step_Value(Shift_X);
    const std::int64_t sy = Step_Value(Shift_Y);
    std::int64_t Fold_Offset = 0, Second_Offset = 0;
    if constexpr (Folding) {
      Find_Far_Shift(Fold, Shift_X, Shift_Y);
      Find_Far_Shift(Second, Shift_X, Shift_Y);
      Fold_Offset = Far_Offset(Fold, Shift_X, Shift_Y);
      Second_Offset = Far_Offset(Second, Shift_X, Shift_Y);
    }
    Next_Step(Shift_X);
    Next_Step(Shift_Y);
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
    Uncovered_Path* Part =
        TY + 1 == H ? nullptr
                    : Path_Uncovered_By(Next_DX, Next_DY, Folding ? Far_Slot(Fold, TY, H) : -1, Fold_Offset,
                                        Folding ? Far_Slot(Second, TY, H) : -1, Second_Offset);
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

}  // namespace

void Rotate_Planned(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t H, std::int32_t X1,
                    std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t DeltaX, std::int32_t DeltaY) {
  // The same lines, the shifts and rows stepped instead of divided. Every
  // line runs from corner 2's side to corner 1's, so all share one walk.
  // What the next line draws over (it comes later, so its bytes stay) is
  // left out: all of a line whose shift the next one shares, otherwise the
  // points the two have in common; and, for a picture whose lines reach
  // past the frame's sides, what the two lines that fold onto it draw over.
  Plan_Lines(OldW, X1 - X2, Y1 - Y2);
  const Fold_Lines Folds = Path_Points == 0 ? Fold_Lines{0, 0} : Lines_To_Fold(H, X1 - X2, Y1 - Y2, DeltaX, DeltaY);
  if (Folds.First != 0) {
    Draw_Lines<true>(Buf, OldW, OldH, H, X1, Y1, X2, Y2, DeltaX, DeltaY, Folds);
  } else {
    Draw_Lines<false>(Buf, OldW, OldH, H, X1, Y1, X2, Y2, DeltaX, DeltaY, Folds);
  }
}
