#pragma once
// A picture of palette indices with its palette, as it is presented and
// written: the surface at its own size, or the hi-res picture that mirrors it.
#include <array>
#include <cstdint>

#include "hires_surface.h"
#include "surface.h"

namespace vx {

struct IndexedPicture {
    const std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    const std::array<Rgb6, 256>* palette = nullptr;
};

inline IndexedPicture picture_of(const Surface& s) { return {s.pixels(), s.width(), s.height(), &s.palette()}; }

inline IndexedPicture picture_of(const HiresSurface& h) {
    return {h.pixels(), h.width(), h.height(), &h.surface().palette()};
}

// What the player sees: the hi-res picture when one mirrors the surface.
inline IndexedPicture shown_picture(const Surface& s) {
    const SurfaceMirror* m = s.mirror();
    return m ? IndexedPicture{m->pixels(), m->width(), m->height(), &s.palette()} : picture_of(s);
}

}  // namespace vx
