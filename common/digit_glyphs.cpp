#include "digit_glyphs.h"

#include <array>
#include <string>

#include "number_text.h"

namespace vx {

namespace {

constexpr std::array<std::string_view, 10> glyphs = {
    "D5R5U5L5",       "R2D5L2R5", "R5D2L4G1D2R5", "R5D2L2R2D3L5", "D3R5L2U2D4",
    "R5L5D2R4F1D2L5", "D5R5U2L5", "R5D5",         "D5R5U5L5D2R5", "D2R5U2L5R5D5",
};

}  // namespace

std::string_view digit_glyph(int digit) { return glyphs[static_cast<std::size_t>(digit < 0 || digit > 9 ? 0 : digit)]; }

void draw_number(Surface& surface, float value, float x, float y) {
    const std::string text = number_digits(value);
    const int length = static_cast<int>(text.size());
    for (int i = 1; i <= length - 1; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        const int v = c >= '0' && c <= '9' ? c - '0' : 0;
        surface.plot_pixel(x + 8.0f * static_cast<float>(i), y, 9);
        surface.draw_path(digit_glyph(v));
    }
}

}  // namespace vx
