#include "overlay.h"

#include <algorithm>

#include "font.h"

namespace vx {

void draw_overlay(const Surface& surface, const std::vector<std::string>& lines, std::uint32_t* pixels,
                  int pitch_pixels, int scale, const std::array<std::uint32_t, 256>& colours) {
    if (lines.empty()) return;
    const int cell_width = 8, cell_height = surface.cell_height();
    const unsigned char* const font = cell_height == 8 ? font_8x8 : font_8x16;
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // Half a cell of room inside the border on every side.
    const int columns = std::min(static_cast<int>(longest), surface.width() / cell_width - 2);
    const int box_width = columns * cell_width + cell_width + 2;
    const int box_height = std::min(static_cast<int>(lines.size()) * cell_height + cell_height + 2, surface.height());
    const int left = (surface.width() - box_width) / 2, top = (surface.height() - box_height) / 2;
    // One surface pixel as scale x scale picture pixels.
    const auto fill = [&](int x, int y, std::uint32_t colour) {
        for (int fy = y * scale; fy < (y + 1) * scale; ++fy)
            std::fill_n(pixels + static_cast<std::ptrdiff_t>(fy) * pitch_pixels + x * scale, scale, colour);
    };
    for (int y = top; y < top + box_height; ++y) {
        for (int x = left; x < left + box_width; ++x) {
            const bool border = y == top || y == top + box_height - 1 || x == left || x == left + box_width - 1;
            fill(x, y, colours[border ? 15 : 0]);
        }
    }
    const int text_top = top + 1 + cell_height / 2;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int y0 = text_top + static_cast<int>(n) * cell_height;
        if (y0 + cell_height > top + box_height - 1) break;
        const int shown = std::min(static_cast<int>(lines[n].size()), columns);
        const int x0 = left + 1 + cell_width / 2 + (columns - shown) * cell_width / 2;
        for (int c = 0; c < shown; ++c) {
            const unsigned char* glyph =
                font + static_cast<unsigned char>(lines[n][static_cast<std::size_t>(c)]) * cell_height;
            for (int row = 0; row < cell_height; ++row)
                for (int bit = 0; bit < cell_width; ++bit)
                    if ((glyph[row] >> (7 - bit)) & 1) fill(x0 + c * cell_width + bit, y0 + row, colours[15]);
        }
    }
}

}  // namespace vx
