/*
 * Works out in whole numbers where the 4:3 picture lies in an output, and maps output points and
 * rows back onto it. The hi-res factors take their place from picture_layout, so they follow the
 * same fit as the window's default scaling. Mappings sample at pixel centres, which is why they
 * use 2 * n + 1 over twice the size.
 */
#include "window_picture.h"

#include <algorithm>
#include <cstdint>

namespace vx {

namespace {

// The largest 4:3 rectangle inside width x height, centred.
Rect fit_4_to_3(int width, int height) {
    Rect r;
    // Cross-multiplied to avoid fractions: true when the width is the limit. The other side is
    // rounded to the nearest pixel, so 1366 x 768 gives 1024 x 768 at x 171.
    if (width * 3 <= height * 4) {
        r.w = width;
        r.h = (width * 3 + 2) / 4;
    } else {
        r.h = height;
        r.w = (height * 4 + 1) / 3;
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

}  // namespace

PictureLayout picture_layout(int output_width, int output_height, int surface_width, int surface_height,
                             bool integer_scaling) {
    PictureLayout layout;
    if (integer_scaling) {
        // Rows per column factor: 3 * width / (4 * height) is the height a
        // pixel must have for a 4:3 picture (1 in 640 x 480, 1.2 in 320 x 200).
        auto rows_for = [&](int kx) {
            // Rounded to the nearest whole number: in 320 x 200, 3 columns give 4 rows (from 3.6)
            // and 5 give 6.
            return std::max(1, (2 * kx * 3 * surface_width + 4 * surface_height) / (8 * surface_height));
        };
        // Stopping at the first factor that does not fit is enough, as the rows never shrink when
        // kx grows. Zero means not even one multiple fits.
        int kx = 0;
        while (surface_width * (kx + 1) <= output_width && surface_height * rows_for(kx + 1) <= output_height) ++kx;
        if (kx > 0) {
            layout.prescale_x = kx;
            layout.prescale_y = rows_for(kx);
            layout.dest.w = surface_width * kx;
            layout.dest.h = surface_height * layout.prescale_y;
            layout.dest.x = (output_width - layout.dest.w) / 2;
            layout.dest.y = (output_height - layout.dest.h) / 2;
            layout.linear = false;
            return layout;
        }
    }
    layout.dest = fit_4_to_3(output_width, output_height);
    // The smallest whole multiples that cover dest: the linear step then
    // only shrinks, blending at most one window pixel at each edge.
    layout.prescale_x = std::max(1, (layout.dest.w + surface_width - 1) / surface_width);
    // Rounded up: a place 768 high needs 2 x 480 = 960 rows, which the linear step shrinks.
    layout.prescale_y = std::max(1, (layout.dest.h + surface_height - 1) / surface_height);
    layout.linear =
        layout.prescale_x * surface_width != layout.dest.w || layout.prescale_y * surface_height != layout.dest.h;
    return layout;
}

int default_window_scale(int desktop_width, int desktop_height) {
    return std::max(1, std::min(desktop_width / plane_width, desktop_height / plane_height));
}

PlanePoint plane_point(const Rect& dest, int x, int y) {
    // An empty place would give clamp an upper bound below its lower one and then divide by zero.
    if (dest.w <= 0 || dest.h <= 0) return {};
    const std::int64_t inside_x = std::clamp(x - dest.x, 0, dest.w - 1);
    const std::int64_t inside_y = std::clamp(y - dest.y, 0, dest.h - 1);
    return {static_cast<int>((2 * inside_x + 1) * plane_width / (2 * std::int64_t{dest.w})),
            static_cast<int>((2 * inside_y + 1) * plane_height / (2 * std::int64_t{dest.h}))};
}

std::vector<int> four_by_three_rows(int width, int height) {
    // For 320 x 200 this is 240 rows, taken from 0, 1, 2, 2, 3, 4 and so on: one row in six is
    // doubled.
    const int rows = (width * 3 + 2) / 4;
    std::vector<int> from(static_cast<std::size_t>(std::max(rows, 0)));
    for (int y = 0; y < rows; ++y)
        from[static_cast<std::size_t>(y)] =
            static_cast<int>((2 * std::int64_t{y} + 1) * height / (2 * std::int64_t{rows}));
    return from;
}

HiresFactors hires_factors(int output_width, int output_height) {
    const Rect place = picture_layout(output_width, output_height, plane_width, plane_height, false).dest;
    // A 1920 x 1080 output has a 1440 x 1080 place, so low is min(4, 5) = 4 and high is 2.
    return {std::max(std::min(place.w / 320, place.h / 200), 1), std::max(std::min(place.w / 640, place.h / 480), 1)};
}

}  // namespace vx
