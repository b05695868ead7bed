#include "window_fit.h"

#include <algorithm>
#include <cstdint>

#include "window_options.h"

namespace vx {

namespace {

// The least window, as the window's minimum size holds it.
constexpr int least_width = 320, least_height = 240;
// Enough of a window on a display to take hold of it and drag it back.
constexpr int least_showing = 64;

// How much of [a, a + n) lies in [b, b + m).
std::int64_t overlap(int a, int n, int b, int m) {
    const std::int64_t end = std::min(std::int64_t{a} + n, std::int64_t{b} + m);
    return std::max<std::int64_t>(0, end - std::max(a, b));
}

}  // namespace

WindowStart fit_window(const WindowPlacement& saved, const std::vector<Rect>& known) {
    WindowStart start{std::max(saved.width, least_width), std::max(saved.height, least_height), {}, {}};
    if (saved.x && saved.y) {
        start.x = saved.x;
        start.y = saved.y;
    }
    std::vector<Rect> displays;
    std::copy_if(known.begin(), known.end(), std::back_inserter(displays),
                 [](const Rect& d) { return d.w > 0 && d.h > 0; });
    if (displays.empty()) return start;
    if (std::none_of(displays.begin(), displays.end(),
                     [&](const Rect& d) { return start.width <= d.w && start.height <= d.h; })) {
        const int scale = default_window_scale(displays.front().w, displays.front().h);
        start.width = scale * plane_width;
        start.height = scale * plane_height;
    }
    // The display that shows the most of the window, of those that show
    // enough of it; else it opens centred on the first.
    const Rect* on = nullptr;
    std::int64_t most = 0;
    for (const Rect& d : displays) {
        if (!start.x) break;
        const std::int64_t w = overlap(*start.x, start.width, d.x, d.w), h = overlap(*start.y, start.height, d.y, d.h);
        if (w >= least_showing && h >= least_showing && w * h > most) {
            on = &d;
            most = w * h;
        }
    }
    if (!on) {
        start.x.reset();
        start.y.reset();
        on = &displays.front();
    }
    // Held to that display; a window as wide or as tall as it can only start
    // at its edge.
    if (start.width > on->w) {
        start.width = on->w;
        if (start.x) start.x = on->x;
    }
    if (start.height > on->h) {
        start.height = on->h;
        if (start.y) start.y = on->y;
    }
    return start;
}

}  // namespace vx
