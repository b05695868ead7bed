#include <SDL.h>

#include <algorithm>

#include "host_window.h"

namespace vx {

// The factor of each mode is the largest whole one whose picture fits the
// 4:3 place of the picture in the window, up to the largest the mirror
// draws; 1 where the window is smaller.
void WindowHost::fit_hires() {
    if (!options_.hires) return;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Rect place = picture_layout(width, height, plane_width, plane_height, false).dest;
    const int high = std::min(place.w / 640, place.h / 480);
    const int low = std::min(place.w / 320, place.h / 200);
    mirror_hires(std::max(low, 1), std::max(high, 1));
}

}  // namespace vx
