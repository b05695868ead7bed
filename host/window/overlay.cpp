/*
 * Supplies the lines of the help text and paints lines of text as a bordered box into picture
 * pixels the caller has already converted. The box is laid out in surface pixels, from the
 * surface's size and cell height, and only the innermost fill step scales up to picture pixels.
 * The surface is read for its measurements alone. No state is kept between calls, so the box has
 * to be drawn again into each new picture.
 */
#include "overlay.h"

#include <algorithm>

#include "font.h"

namespace vx {

std::vector<std::string> controls_help(const std::string& program, PlayerInput input) {
    // Must come before the plain ZEK2 test, which would otherwise catch the exit dialog too.
    if (program == "ZEK2" && input == PlayerInput::yes_no)
        return {"EXIT  Y/N?",
                "",
                "Y abandons the mission, N or Escape flies on",
                "Game controller: A is Y, B flies on",
                "",
                "F11 or the controller's Y: back"};
    if (program == "ZEK2")
        return {"CONTROLS",
                "",
                "Mouse steers like a flight stick, the left button fires",
                "(with the joystick on: the stick and its first button)",
                "+ and -  cruise speed    Tab  afterburner    `  cruise 1000",
                "G  twin guns    H  heads-up display    E  engine hum",
                "C  frame pacing    J  joystick    Escape  the exit dialog",
                "Ctrl+F10 lets the mouse go, a click takes it back",
                "Game controller: the stick steers, A fires, B is Escape",
                "",
                "Pause or Back  pause    Page Up, Page Down  volume",
                "Alt+Enter  full screen    F12  screenshot",
                "F11 or the controller's Y: back"};
    // Every other program name ends up here, and only name entry changes the controller lines.
    std::vector<std::string> lines = {"CONTROLS", "", "Mouse: point, the left button clicks"};
    if (input == PlayerInput::name_entry) {
        lines.push_back("Type a callsign, Enter takes it,");
        lines.push_back("Backspace goes back a cell");
        lines.push_back("Controller: d-pad up/down a letter,");
        lines.push_back("right the next cell, A takes it");
    } else {
        lines.push_back("Controller: stick or d-pad point,");
        lines.push_back("A clicks, B Escape, Start Enter");
    }
    for (const char* line : {"", "Pause or Back: pause", "Page Up, Page Down: volume", "Alt+Enter: full screen",
                             "F12: screenshot", "F11 or the controller's Y: back"})
        lines.emplace_back(line);
    return lines;
}

void draw_overlay(const Surface& surface, const std::vector<std::string>& lines, std::uint32_t* pixels,
                  int pitch_pixels, int scale, const std::array<std::uint32_t, 256>& colours) {
    if (lines.empty()) return;
    const int cell_width = 8, cell_height = surface.cell_height();
    const unsigned char* const font = cell_height == 8 ? font_8x8 : font_8x16;
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // Half a cell of room inside the border on every side.
    const int columns = std::min(static_cast<int>(longest), surface.width() / cell_width - 2);
    // One cell of padding and two border pixels are added: PAUSED in 8 x 8 cells gives 6 * 8 + 8 +
    // 2 = 58 by 18. The column limit keeps the width inside the surface (at 320, 38 columns make
    // 314), which matters because fill does no clipping.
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
        // Reached when the height was capped: a line that would touch the bottom border is dropped
        // whole, with all after it. At 200 rows and 8-pixel cells, 24 lines fit.
        if (y0 + cell_height > top + box_height - 1) break;
        const int shown = std::min(static_cast<int>(lines[n].size()), columns);
        // The first line (a title, or the only one) centred, the rest from
        // the left.
        const int x0 = left + 1 + cell_width / 2 + (n == 0 ? (columns - shown) * cell_width / 2 : 0);
        for (int c = 0; c < shown; ++c) {
            // The cast keeps characters above 127 from becoming negative offsets; each glyph takes
            // cell_height bytes, one per row.
            const unsigned char* glyph =
                font + static_cast<unsigned char>(lines[n][static_cast<std::size_t>(c)]) * cell_height;
            // The highest bit is the leftmost pixel. Clear bits paint nothing, leaving the box's
            // colour 0.
            for (int row = 0; row < cell_height; ++row)
                for (int bit = 0; bit < cell_width; ++bit)
                    if ((glyph[row] >> (7 - bit)) & 1) fill(x0 + c * cell_width + bit, y0 + row, colours[15]);
        }
    }
}

}  // namespace vx
