#pragma once
// The present conversion: the indexed surface through its palette into
// ARGB8888 rows, as the window host writes them into its streaming texture.
#include <array>
#include <cstdint>

#include "surface.h"

namespace vx {

// The surface's 256 palette entries as 0xFFRRGGBB.
std::array<std::uint32_t, 256> palette_argb(const Surface& surface);

// Writes surface.width() x surface.height() ARGB8888 pixels into out, rows
// pitch_pixels apart (pitch_pixels >= surface.width()).
void convert_frame(const Surface& surface, std::uint32_t* out, int pitch_pixels);

}  // namespace vx
