// The walk of Line_Copy, shared by Line_Copy itself and by the plan that
// rotate/planned_scan.cpp makes of it once a Rotate call, so that both
// visit the same points in the same order.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "rotate/rotate.h"

// Calls Plot(x, y, Index) for each point in drawing order, Index being
// the row byte the point shows. W is at least 1.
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
