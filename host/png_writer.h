#pragma once
// Pictures of the surface as PNG files (screenshots).
#include <cstdint>
#include <string>

#include "rounding.h"
#include "surface.h"

namespace vx {

// A 6-bit palette component (0..63) as an 8-bit one: c * 255 / 63, rounded.
inline std::uint8_t component_8bit(int component) {
    return static_cast<std::uint8_t>(round_clamped(component * 255.0 / 63.0, 0, 255));
}

// Writes the visible surface at its own pixel size as an 8-bit palette PNG
// holding the surface's 256 palette entries. Returns an empty text on
// success, otherwise what went wrong.
std::string write_surface_png(const std::string& path, const Surface& surface);

// The same into a file created for it: a path that exists already, a link
// included, is not touched and sets `exists`.
std::string write_new_surface_png(const std::string& path, const Surface& surface, bool& exists);

}  // namespace vx
