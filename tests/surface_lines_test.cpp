// Lines against their definition: step i of the longer axis has the
// shorter-axis offset floor(i * m / n + 1/2), both ends included, clipped to
// the viewport, the dash pattern counted from the first end point. The
// surface draws lines by faster ways (runs along rows, clipping by search);
// every one of them must set exactly these pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "random.h"
#include "surface.h"

namespace vx {
namespace {

struct Line {
    int x1, y1, x2, y2;
};

struct View {
    int x1, y1, x2, y2;
};

std::vector<std::uint8_t> reference(const Surface& s, const Line& l, const View& v, std::uint16_t pattern, int colour) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(s.width() * s.height()), 0);
    const long long dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    for (long long i = 0; i <= n; ++i) {
        // floor(i * d / n + 1/2) for d of either sign, in whole numbers.
        auto offset = [&](long long d) {
            if (n == 0) return 0LL;
            const long long twice = 2 * i * std::llabs(d) + n;
            const long long q = twice / (2 * n);
            return d < 0 ? -q : q;
        };
        const bool x_major = std::llabs(dx) >= std::llabs(dy);
        const long long x = l.x1 + (x_major ? (dx < 0 ? -i : i) : offset(dx));
        const long long y = l.y1 + (x_major ? offset(dy) : (dy < 0 ? -i : i));
        if (x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) continue;
        if (!((pattern >> (15 - (i & 15))) & 1)) continue;
        out[static_cast<std::size_t>(y * s.width() + x)] = static_cast<std::uint8_t>(colour);
    }
    return out;
}

void expect_line(ScreenMode mode, const Line& l, const View& v, std::uint16_t pattern) {
    Surface s;
    s.set_mode(mode);
    s.set_viewport(static_cast<float>(v.x1), static_cast<float>(v.y1), static_cast<float>(v.x2),
                   static_cast<float>(v.y2));
    s.draw_line(static_cast<float>(l.x1), static_cast<float>(l.y1), static_cast<float>(l.x2), static_cast<float>(l.y2),
                9, pattern);
    const std::vector<std::uint8_t> got(s.pixels(), s.pixels() + s.width() * s.height());
    ASSERT_EQ(got, reference(s, l, v, pattern, 9))
        << "line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2 << " in " << v.x1 << "," << v.y1 << " to "
        << v.x2 << "," << v.y2 << " pattern " << std::hex << pattern;
}

TEST(SurfaceLines, EveryPixelAsDefinedInEveryDirectionClippedOrNot) {
    Random random(2024);
    auto between = [&](int lo, int hi) {
        return lo + static_cast<int>(random.next() * static_cast<float>(hi - lo + 1));
    };
    for (int n = 0; n < 1500; ++n) {
        const ScreenMode mode = n % 5 == 0 ? ScreenMode::low : ScreenMode::high;
        const int w = mode == ScreenMode::low ? 320 : 640, h = mode == ScreenMode::low ? 200 : 480;
        Line l{between(-80, w + 80), between(-80, h + 80), 0, 0};
        switch (n % 4) {
        case 0:  // anywhere
            l.x2 = between(-80, w + 80);
            l.y2 = between(-80, h + 80);
            break;
        case 1:  // flat: long runs along rows
            l.x2 = l.x1 + between(-300, 300);
            l.y2 = l.y1 + between(-6, 6);
            break;
        case 2:  // steep
            l.x2 = l.x1 + between(-6, 6);
            l.y2 = l.y1 + between(-300, 300);
            break;
        default:  // short, the size of a craft's strokes
            l.x2 = l.x1 + between(-40, 40);
            l.y2 = l.y1 + between(-4, 4);
            break;
        }
        View v{0, 0, w - 1, h - 1};
        if (n % 3 == 0) v = {between(0, w - 1), between(0, h - 1), between(0, w - 1), between(0, h - 1)};
        if (v.x1 > v.x2) std::swap(v.x1, v.x2);
        if (v.y1 > v.y2) std::swap(v.y1, v.y2);
        const std::uint16_t pattern = n % 7 == 0 ? 0xF0C3 : 0xFFFF;
        expect_line(mode, l, v, pattern);
        if (HasFatalFailure()) return;
    }
}

// Lines whose end points lie far beyond the surface keep their course.
TEST(SurfaceLines, FarEndsAreClippedOnTheirCourse) {
    const Line lines[] = {
        {-100000, 100, 100000, 300}, {320, -50000, 330, 50000}, {-3000, -2000, 9000, 6000}, {700, 1, -900, 2}};
    for (const Line& l : lines) expect_line(ScreenMode::high, l, {0, 0, 639, 479}, 0xFFFF);
}

// A box outline is its four edge lines, whatever the corner order, the
// clipping and the size (a point, a row, a column).
TEST(SurfaceLines, BoxOutlineIsItsFourEdgeLines) {
    Random random(77);
    auto between = [&](int lo, int hi) {
        return lo + static_cast<int>(random.next() * static_cast<float>(hi - lo + 1));
    };
    for (int n = 0; n < 400; ++n) {
        const float x1 = static_cast<float>(between(-50, 690)), y1 = static_cast<float>(between(-50, 530));
        const float x2 = n % 4 == 0 ? x1 : static_cast<float>(between(-50, 690));
        const float y2 = n % 4 == 1 ? y1 : static_cast<float>(between(-50, 530));
        Surface box, lines;
        if (n % 2 == 0) {
            const float v[4] = {static_cast<float>(between(0, 639)), static_cast<float>(between(0, 479)),
                                static_cast<float>(between(0, 639)), static_cast<float>(between(0, 479))};
            box.set_viewport(v[0], v[1], v[2], v[3]);
            lines.set_viewport(v[0], v[1], v[2], v[3]);
        }
        box.draw_box(x1, y1, x2, y2, 6);
        lines.draw_line(x1, y1, x2, y1, 6);
        lines.draw_line(x1, y2, x2, y2, 6);
        lines.draw_line(x1, y1, x1, y2, 6);
        lines.draw_line(x2, y1, x2, y2, 6);
        const std::vector<std::uint8_t> a(box.pixels(), box.pixels() + 640 * 480),
            b(lines.pixels(), lines.pixels() + 640 * 480);
        ASSERT_EQ(a, b) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_EQ(box.current_x(), x2);
        EXPECT_EQ(box.current_y(), y2);
    }
}

}  // namespace
}  // namespace vx
