#include "png_writer.h"

#include <png.h>

#include <array>

#include "rounding.h"

namespace vx {

std::uint8_t component_8bit(int component) {
    return static_cast<std::uint8_t>(round_clamped(component * 255.0 / 63.0, 0, 255));
}

std::string write_surface_png(const std::string& path, const Surface& surface) {
    std::array<std::uint8_t, 256 * 3> colour_map{};
    for (int i = 0; i < 256; ++i) {
        const Rgb6& c = surface.palette()[static_cast<std::size_t>(i)];
        colour_map[static_cast<std::size_t>(3 * i)] = component_8bit(c.r);
        colour_map[static_cast<std::size_t>(3 * i + 1)] = component_8bit(c.g);
        colour_map[static_cast<std::size_t>(3 * i + 2)] = component_8bit(c.b);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width());
    image.height = static_cast<png_uint_32>(surface.height());
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (!png_image_write_to_file(&image, path.c_str(), 0, surface.pixels(), surface.width(), colour_map.data())) {
        std::string message = image.message;
        png_image_free(&image);
        return path + ": " + message;
    }
    return {};
}

}  // namespace vx
