// The VGA adapter's power-on palettes, 6-bit components.
#include <array>

#include "surface.h"

namespace vx {

namespace {

// The 16 text colours (also the first 16 entries of the 256-colour table).
constexpr std::array<Rgb6, 16> text_colours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x2A},
    {0x00, 0x2A, 0x00},
    {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00},
    {0x2A, 0x00, 0x2A},
    {0x2A, 0x15, 0x00},
    {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15},
    {0x15, 0x15, 0x3F},
    {0x15, 0x3F, 0x15},
    {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15},
    {0x3F, 0x15, 0x3F},
    {0x3F, 0x3F, 0x15},
    {0x3F, 0x3F, 0x3F},
}};

constexpr std::array<std::uint8_t, 16> grey_ramp = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                                    0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// Five component levels, from the weakest to the strongest, of each of the
// nine hue blocks: three intensities, each at three saturations.
constexpr std::array<std::array<std::uint8_t, 5>, 9> hue_levels = {{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F},
    {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C},
    {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10},
    {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
}};

// One block of 24 hues going round blue, magenta, red, yellow, green, cyan.
void fill_hue_block(std::array<Rgb6, 256>& table, int first, const std::array<std::uint8_t, 5>& l) {
    for (int i = 0; i < 24; ++i) {
        Rgb6 c;
        if (i <= 4) {
            c = {l[i], l[0], l[4]};
        } else if (i <= 8) {
            c = {l[4], l[0], l[8 - i]};
        } else if (i <= 12) {
            c = {l[4], l[i - 8], l[0]};
        } else if (i <= 16) {
            c = {l[16 - i], l[4], l[0]};
        } else if (i <= 20) {
            c = {l[0], l[4], l[i - 16]};
        } else {
            c = {l[0], l[24 - i], l[4]};
        }
        const int index = first + i;
        table[static_cast<std::size_t>(index)] = c;
    }
}

std::array<Rgb6, 256> make_high_palette() {
    std::array<Rgb6, 256> table{};
    for (std::size_t i = 0; i < text_colours.size(); ++i) table[i] = text_colours[i];
    return table;
}

std::array<Rgb6, 256> make_low_palette() {
    std::array<Rgb6, 256> table = make_high_palette();
    for (std::size_t i = 0; i < grey_ramp.size(); ++i) table[16 + i] = {grey_ramp[i], grey_ramp[i], grey_ramp[i]};
    for (std::size_t b = 0; b < hue_levels.size(); ++b)
        fill_hue_block(table, 32 + 24 * static_cast<int>(b), hue_levels[b]);
    // 248..255 stay black.
    return table;
}

}  // namespace

const std::array<Rgb6, 256>& default_palette(ScreenMode mode) {
    static const std::array<Rgb6, 256> low = make_low_palette();
    static const std::array<Rgb6, 256> high = make_high_palette();
    return mode == ScreenMode::low ? low : high;
}

}  // namespace vx
