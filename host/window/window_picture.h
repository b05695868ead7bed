#pragma once
// Where the picture goes in the window, and where a window point lies on the
// picture. The picture is 4:3 in both modes: 640 x 480 with square pixels,
// 320 x 200 with pixels 1.2 times taller than wide. It is scaled in two
// steps: nearest-neighbour up to whole multiples of the surface, then a
// linear step to its place, so edges stay crisp without shimmer (where the
// CPU scales, both steps are one pass: sharp_bilinear.h).

#include <vector>

namespace vx {

// The plane the pointer moves on: 640 x 480 whatever the mode.
inline constexpr int plane_width = 640;
inline constexpr int plane_height = 480;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct PictureLayout {
    // Where the picture lies in the output; black borders around it.
    Rect dest;
    // Whole-number nearest-neighbour factors of the first step: the
    // smallest that cover dest.
    int prescale_x = 1, prescale_y = 1;
    // Whether the second step stretches linearly; false when the prescaled
    // picture is exactly dest.
    bool linear = false;
};

// The picture of a surface_width x surface_height surface in an output of
// output_width x output_height pixels. By default the largest 4:3 rectangle
// that fits, centred. With integer_scaling, whole-number multiples of the
// surface's pixels, chosen so that the pixels keep their shape as nearly as
// whole numbers allow (2 x 2 pixels, or 5 x 6 for the 320 x 200 mode), the
// largest that fits; an output smaller than the surface falls back to the
// default.
PictureLayout picture_layout(int output_width, int output_height, int surface_width, int surface_height,
                             bool integer_scaling);

// The start size of the window: the largest N for which N x 640 by N x 480
// fits an area of the desktop, at least 1.
int default_window_scale(int desktop_width, int desktop_height);

struct PlanePoint {
    int x = 0, y = 0;
    bool operator==(const PlanePoint&) const = default;
};

// The rows of a picture of width x height at 4:3, as the window shows it and
// F12 writes it: the width stays, the height becomes width x 3 / 4, and each
// row is the picture's row under its middle (a 4:3 picture keeps its rows).
std::vector<int> four_by_three_rows(int width, int height);

// The factors of the hi-res picture in an output of output_width x
// output_height pixels: for each mode the largest whole one whose picture
// fits the picture's 4:3 place, at least 1 (the mirror holds them to the
// largest it draws).
struct HiresFactors {
    int low = 1, high = 1;
};
HiresFactors hires_factors(int output_width, int output_height);

// The plane pixel under the centre of output pixel (x, y) for a picture at
// dest; a point beside the picture is held to its edge. The
// driver reads it in the coordinates of the mode (plane_pointer_reading).
PlanePoint plane_point(const Rect& dest, int x, int y);

}  // namespace vx
