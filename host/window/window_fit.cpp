#include "window_fit.h"

#include <algorithm>
#include <cstdint>

#include "window_options.h"

namespace vx {

namespace {

// The least window, as the window's minimum size holds it.
constexpr int least_width = 320, least_height = 240;
// How much of [a, a + n) lies in [b, b + m).
std::int64_t overlap(int a, int n, int b, int m) {
    const std::int64_t end = std::min(std::int64_t{a} + n, std::int64_t{b} + m);
    return std::max<std::int64_t>(0, end - std::max(a, b));
}

// How far [a, a + n) lies from [b, b + m); 0 when they meet.
std::int64_t gap(int a, int n, int b, int m) {
    return std::max<std::int64_t>(
        {0, std::int64_t{b} - (std::int64_t{a} + n), std::int64_t{a} - (std::int64_t{b} + m)});
}

}  // namespace

WindowStart fit_window(const WindowPlacement& saved, const std::vector<Rect>& known, const FrameBorders& borders) {
    WindowStart start{std::max(saved.width, least_width), std::max(saved.height, least_height), {}, {}};
    if (saved.x && saved.y) {
        start.x = saved.x;
        start.y = saved.y;
    }
    std::vector<Rect> displays;
    std::copy_if(known.begin(), known.end(), std::back_inserter(displays),
                 [](const Rect& d) { return d.w > 0 && d.h > 0; });
    if (displays.empty()) return start;
    const int across = borders.left + borders.right, down = borders.top + borders.bottom;
    const auto frame_width = [&] { return start.width + across; };
    const auto frame_height = [&] { return start.height + down; };
    if (std::none_of(displays.begin(), displays.end(),
                     [&](const Rect& d) { return frame_width() <= d.w && frame_height() <= d.h; })) {
        const int scale = default_window_scale(displays.front().w, displays.front().h);
        start.width = scale * plane_width;
        start.height = scale * plane_height;
    }
    // The display that shows the most of the frame; where none shows any,
    // the nearest. Without a place, the first, centred.
    const Rect* on = &displays.front();
    if (start.x) {
        std::int64_t most = 0, nearest = -1;
        for (const Rect& d : displays) {
            const std::int64_t shown =
                overlap(*start.x, frame_width(), d.x, d.w) * overlap(*start.y, frame_height(), d.y, d.h);
            const std::int64_t dx = gap(*start.x, frame_width(), d.x, d.w),
                               dy = gap(*start.y, frame_height(), d.y, d.h);
            const std::int64_t distance = dx * dx + dy * dy;
            if (shown > most || (most == 0 && (nearest < 0 || distance < nearest))) on = &d;
            most = std::max(most, shown);
            if (nearest < 0 || distance < nearest) nearest = distance;
        }
    }
    // Shrunk to that display, and moved until it shows whole.
    start.width = std::max(std::min(start.width, on->w - across), 1);
    start.height = std::max(std::min(start.height, on->h - down), 1);
    if (start.x) {
        start.x = std::clamp(*start.x, on->x, std::max(on->x, on->x + on->w - frame_width()));
        start.y = std::clamp(*start.y, on->y, std::max(on->y, on->y + on->h - frame_height()));
    }
    return start;
}

}  // namespace vx
