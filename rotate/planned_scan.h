// Rotate's fast drawing: its lines from one plan of their shared walk.
#pragma once

#include <cstdint>

#include "rotate/rotate.h"

// Rotate draws its lines by Rotate_Planned, with exactly Line_Copy's effect;
// while this is set it draws each by Line_Copy itself: the plain form the
// planned one must match.
extern bool Plain_Line_Copy;

// Rotate's H lines, each from corner 2 (X2, Y2) to corner 1 (X1, Y1)
// shifted toward corner 3 by (DeltaX, DeltaY) * TY / H and showing picture
// row TY * OldH / H of the OldW-byte rows at Buf, into Scr.
void Rotate_Planned(const BYTE* Buf, std::int32_t OldW, std::int32_t OldH, std::int32_t H, std::int32_t X1,
                    std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t DeltaX, std::int32_t DeltaY);
