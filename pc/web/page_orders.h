// The numbers a page and its module exchange: the page's key events carry
// their modifiers as bits, and the view's layout is asked for one figure at
// a time. Each is written once, here; the page learns these orders, and
// those of the PC's own keys, its commands and its looks, from the module
// (page_orders) instead of keeping copies of them.
#pragma once

#include "pc/core/scancodes.h"

namespace pc {

// A modifier's bit in a key event is 1 << its number.
enum class PageModifier { ctrl, alt, num_lock, shift };
KeyModifiers modifiers_of(int page_bits);

// The figures of the view's layout (view_layout): the box's place and size,
// the whole-number prescale across and down, and the box's shape.
enum class LayoutFigure { x, y, width, height, prescale_across, prescale_down, shape_across, shape_down };

}  // namespace pc
