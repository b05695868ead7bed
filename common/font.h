#pragma once
// Glyphs of the text cells for codes 0..255 (code page 437 order): one byte a
// row, bit 7 the leftmost pixel. Compiled in from the console fonts.

namespace vx {

extern const unsigned char font_8x8[256 * 8];
extern const unsigned char font_8x16[256 * 16];

}  // namespace vx
