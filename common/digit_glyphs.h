#pragma once
// Vector digits for numbers at any pixel position: each digit a 5 x 5
// turtle path, drawn in colour 9 from 8 pixels right of x, 8 pixels apart.
#include <string_view>

#include "surface.h"

namespace vx {

// Path of a digit 0..9, starting at the glyph's top-left corner.
std::string_view digit_glyph(int digit);

// Draws the digits of the value's printed text (the sign position is
// skipped; "." and other non-digits draw as 0; a minus is never drawn).
void draw_number(Surface& surface, float value, float x, float y);

}  // namespace vx
