#pragma once
// Pictures of the surface as PNG files (screenshots).
#include <cstdint>
#include <cstdio>
#include <string>

#include "picture.h"
#include "rounding.h"
#include "surface.h"

namespace vx {

// A 6-bit palette component (0..63) as an 8-bit one: c * 255 / 63, rounded.
inline std::uint8_t component_8bit(int component) {
    return static_cast<std::uint8_t>(round_clamped(component * 255.0 / 63.0, 0, 255));
}

// Writes the picture at its own pixel size as an 8-bit palette PNG holding
// its 256 palette entries. Returns an empty text on success, otherwise what
// went wrong.
std::string write_picture_png(const std::string& path, const IndexedPicture& picture);
inline std::string write_surface_png(const std::string& path, const Surface& surface) {
    return write_picture_png(path, picture_of(surface));
}

// The same into an open file (its name `path` for messages), which stays
// open.
std::string write_picture_png(std::FILE* file, const std::string& path, const IndexedPicture& picture);

// The same into a file created for it: a path that exists already, a link
// included, is not touched and sets `exists`.
std::string write_new_picture_png(const std::string& path, const IndexedPicture& picture, bool& exists);

}  // namespace vx
