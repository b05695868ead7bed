#pragma once
// The game's icon for the window: an enemy fighter of the combat view on a
// dark rounded square, drawn at build time by tools/make_icon. Pixels row by
// row from the top, each 0xAARRGGBB with straight (not premultiplied) alpha.
#include <cstdint>

namespace vx {

inline constexpr int window_icon_size = 64;
extern const std::uint32_t window_icon_argb[64 * 64];

}  // namespace vx
