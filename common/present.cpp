#include "present.h"

#include <cstddef>

#include "png_writer.h"

namespace vx {

std::array<std::uint32_t, 256> palette_argb(const Surface& surface) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6& c = surface.palette()[i];
        colours[i] = 0xFF000000u | std::uint32_t{component_8bit(c.r)} << 16 |
                     std::uint32_t{component_8bit(c.g)} << 8 | std::uint32_t{component_8bit(c.b)};
    }
    return colours;
}

void convert_frame(const Surface& surface, std::uint32_t* out, int pitch_pixels) {
    const std::array<std::uint32_t, 256> colours = palette_argb(surface);
    const std::uint8_t* source = surface.pixels();
    for (int y = 0; y < surface.height(); ++y) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch_pixels;
        for (int x = 0; x < surface.width(); ++x) row[x] = colours[*source++];
    }
}

}  // namespace vx
