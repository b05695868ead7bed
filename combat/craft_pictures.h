#pragma once
// The pictures of the combat craft as lines, and the palette they are drawn
// in. The combat program puts the lines on its surface; the icon tool draws
// the same lines as vectors.
#include <array>

#include "rounding.h"
#include "surface.h"

namespace vx {

// The combat palette, entries 0..15: black and five greys (background,
// stars, craft), five cyan shades (sight ticks, shot trails), green, dark
// red, red, dark blue and blue.
inline constexpr std::array<Rgb6, 16> combat_palette = {{
    {0, 0, 0},
    {12, 12, 12},
    {24, 24, 24},
    {36, 36, 36},
    {48, 48, 48},
    {60, 60, 60},
    {0, 16, 16},
    {0, 27, 27},
    {0, 38, 38},
    {0, 49, 49},
    {0, 60, 60},
    {0, 60, 1},
    {30, 0, 0},
    {60, 0, 0},
    {0, 0, 40},
    {0, 0, 63},
}};

// A blue fan behind the craft, pointing against its motion; the colour falls
// from 15 by 4/size a line, but not below `dimmest`. Each line goes to
// line(x1, y1, x2, y2, colour).
template <class Line>
void exhaust_lines(float x, float y, float vx, float vy, float s, float dimmest, Line&& line) {
    float c = 15;
    for (float k = 0; k <= s / 4; k += 1) {
        line(x - vx - k, y - vy, x - 1.5f * vx, y - 1.5f * vy, c);
        line(x - vx + k, y - vy, x - 1.5f * vx, y - 1.5f * vy, c);
        c = c - 4 / s;
        if (c < dimmest) c = dimmest;
    }
}

// Wings spreading to the size on either side of the nose, shaded from grey 5
// and 3 at the centre to 0 at the tips. The nose is a point, or with
// `nose_bar` a bar that widens by a tenth a line.
template <class Line>
void craft_body_lines(float x, float y, float vx, float vy, float s, bool nose_bar, Line&& line) {
    float c1 = 3;
    float c2 = 5;
    const float tail = static_cast<float>(round_even(x - vx));
    for (float k = 0; k <= s; k += 1) {
        const float nose = nose_bar ? k / 10 : 0;
        line(x + vx - nose, y + vy, x - k / 4, y, c1);
        line(x - k / 4, y, tail - k, y - vy / 1.5f, c2);
        line(tail - k, y - vy / 1.5f, tail - k / 4, y - vy - 1, c2);
        line(x + vx + nose, y + vy, x + k / 4, y, c1);
        line(x + k / 4, y, tail + k, y - vy / 1.5f, c2);
        line(tail + k, y - vy / 1.5f, tail + k / 4, y - vy - 1, c2);
        c2 = c2 - 5 / s;
        c1 = c1 - 0.67f * 5 / s;
    }
}

}  // namespace vx
