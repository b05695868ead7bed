#pragma once
// The present conversion: the indexed surface through its palette into
// ARGB8888 rows, as the window host writes them into its streaming texture.
#include <array>
#include <cstdint>
#include <vector>

#include "picture.h"
#include "surface.h"

namespace vx {

// The 256 palette entries as 0xFFRRGGBB.
std::array<std::uint32_t, 256> palette_argb(const std::array<Rgb6, 256>& palette);
inline std::array<std::uint32_t, 256> palette_argb(const Surface& surface) { return palette_argb(surface.palette()); }

// The ways through the conversion. `pairs` works on any CPU: one lookup
// in a table of neighbouring index pairs gives two pixels. `shuffles` (SSSE3)
// does 16 pixels at a time while their indices are below 16, as in the
// 640 x 480 mode. `permutes` (AVX-512 VBMI) does 64 pixels of any indices at
// a time.
enum class PresentKernel { pairs, shuffles, permutes };

// The kernels this CPU runs, the fastest last.
std::vector<PresentKernel> present_kernels();

// Writes picture.width x picture.height ARGB8888 pixels into out, rows
// pitch_pixels apart (pitch_pixels >= picture.width), by the fastest
// kernel or by the one given.
void convert_frame(const IndexedPicture& picture, std::uint32_t* out, int pitch_pixels);
void convert_frame(const IndexedPicture& picture, std::uint32_t* out, int pitch_pixels, PresentKernel kernel);
inline void convert_frame(const Surface& surface, std::uint32_t* out, int pitch_pixels) {
    convert_frame(picture_of(surface), out, pitch_pixels);
}
inline void convert_frame(const Surface& surface, std::uint32_t* out, int pitch_pixels, PresentKernel kernel) {
    convert_frame(picture_of(surface), out, pitch_pixels, kernel);
}

}  // namespace vx
