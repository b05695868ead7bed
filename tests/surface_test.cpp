/*
 * Checks what Surface leaves in its pixel store after lines, boxes, paths, arcs, block copies and
 * printed text, and the state kept beside it: current point, viewport, world window, palette and
 * text cursor. A typical test starts from a cleared Surface, sets a mode or viewport if it needs
 * one, draws, and compares the set of non-zero pixels with a set worked out independently in the
 * test. Calls on one Surface build on each other, since the drawing colour, the current point and
 * the text cursor carry over to the next call. A mode change wipes that slate, so some tests call
 * it again midway.
 */
#include "surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "random.h"

namespace vx {
namespace {

using Pixel = std::pair<int, int>;

// Every pixel of the surface that is not 0.
std::set<Pixel> lit(const Surface& s) {
    std::set<Pixel> out;
    // The pointer runs on through the rows without being set back, so this relies on rows of
    // exactly width() bytes lying one after another. Pixels drawn in colour 0 cannot be told from
    // untouched ones, which is why tests that use this set draw in other colours.
    const std::uint8_t* p = s.pixels();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x, ++p)
            if (*p != 0) out.insert({x, y});
    return out;
}

// Takes a copy of the bytes, so the result still holds the old picture after later drawing on the
// same surface.
std::vector<std::uint8_t> snapshot(const Surface& s) { return {s.pixels(), s.pixels() + s.width() * s.height()}; }

Surface surface_in(ScreenMode mode) {
    Surface s;
    s.set_mode(mode);
    return s;
}

// Pixels, palette, viewport and text cursor are all changed in low mode first, so that each
// default found after the switch to high mode shows a real reset and not a value that was never
// touched.
TEST(Surface, ModesHaveTheirSizesAndStartCleared) {
    Surface s;
    s.set_mode(ScreenMode::low);
    EXPECT_EQ(s.width(), 320);
    EXPECT_EQ(s.height(), 200);
    s.fill_box(0, 0, 319, 199, 7);
    s.set_palette_entry(3, pack_colour(1, 2, 3));
    s.set_viewport(10, 10, 20, 20);
    s.set_text_cursor(5, 5);
    s.set_mode(ScreenMode::high);
    EXPECT_EQ(s.width(), 640);
    EXPECT_EQ(s.height(), 480);
    EXPECT_TRUE(lit(s).empty());
    EXPECT_EQ(s.palette(), default_palette(ScreenMode::high));
    EXPECT_EQ(s.text_row(), 1);
    EXPECT_EQ(s.text_column(), 1);
    s.fill_box(0, 0, 639, 479, 1);  // the viewport is the whole surface again
    EXPECT_EQ(s.read_pixel(0, 0), 1);
    EXPECT_EQ(s.read_pixel(639, 479), 1);
}

// With both ends equal the longer axis has zero steps. Any division by the step count has to be
// avoided there, yet the single pixel of step 0 must still appear.
TEST(Surface, LineFromAPointToItselfPlotsOnePixel) {
    Surface s;
    s.draw_line(10, 10, 10, 10, 4);
    EXPECT_EQ(lit(s), (std::set<Pixel>{{10, 10}}));
    EXPECT_EQ(s.current_x(), 10);
    EXPECT_EQ(s.current_y(), 10);
}

// A line holds both end points, one pixel per step of its longer axis, and
// each pixel touches the one before.
TEST(Surface, LinesAreConnectedAndHoldBothEnds) {
    // The lines cover both diagonals, nearly flat and nearly upright slopes, and runs to the left
    // and upwards, so that each sign of dx and dy and either longer axis comes up.
    const struct {
        int x1, y1, x2, y2;
    } lines[] = {{0, 0, 639, 479}, {639, 0, 0, 479}, {5, 100, 300, 101},  {300, 7, 3, 7},
                 {50, 400, 51, 3}, {20, 20, 20, 10}, {100, 100, 137, 85}, {0, 479, 639, 478}};
    for (const auto& l : lines) {
        Surface s;
        s.draw_line(static_cast<float>(l.x1), static_cast<float>(l.y1), static_cast<float>(l.x2),
                    static_cast<float>(l.y2), 2);
        const auto pixels = lit(s);
        EXPECT_TRUE(pixels.contains({l.x1, l.y1}));
        EXPECT_TRUE(pixels.contains({l.x2, l.y2}));
        // A line of n steps has n + 1 pixels because both ends count: from (5, 100) to (300, 101)
        // there are 295 steps and 296 pixels. An exact count also rules out doubled corners, where
        // one step would set two pixels.
        const int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
        EXPECT_EQ(static_cast<int>(pixels.size()), steps + 1) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
        for (const auto& [x, y] : pixels) {
            // The first end has no pixel before it, so it is left out. The others need a lit pixel
            // among their eight neighbours; the test on dx and dy keeps a pixel from counting as
            // its own neighbour.
            if (x == l.x1 && y == l.y1) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) touches = touches || ((dx || dy) && pixels.contains({x + dx, y + dy}));
            EXPECT_TRUE(touches) << x << "," << y;
        }
    }
}

// Step i of a line with n steps along its longer axis and m across sets the
// pixel i steps along and floor((2im + n) / 2n) across: the pixel nearest
// the exact line, a half going on away from the first end. Lines of every
// direction, short, long and from far off the surface, solid and dashed.
TEST(Surface, EveryStepSetsThePixelNearestTheExactLine) {
    // A fixed seed makes a failing case come back on the next run with the same library.
    std::mt19937 random(31);
    for (int k = 0; k < 400; ++k) {
        // One line in four may reach 40000 pixels away, so most of it can lie off the surface; one
        // in four reaches up to 700, about the surface's own size; the other half stay within 40
        // pixels, where rounding at each step matters most.
        const int reach = k % 4 == 0 ? 40000 : k % 4 == 1 ? 700 : 40;
        const int x1 = std::uniform_int_distribution<int>(-20, 659)(random);
        const int y1 = std::uniform_int_distribution<int>(-20, 499)(random);
        const int x2 = x1 + std::uniform_int_distribution<int>(-reach, reach)(random);
        const int y2 = y1 + std::uniform_int_distribution<int>(-reach, reach)(random);
        const std::uint16_t pattern = k % 3 == 0 ? 0xF0C3 : 0xFFFF;
        Surface s;
        s.draw_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2), 7,
                    pattern);
        // Equal lengths count as x-major. On an exact diagonal the choice makes no difference, as
        // both axes then advance by one each step.
        const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
        // The arithmetic is done in long long because 2 * i * m can reach 2 * 40000 * 40000 =
        // 3.2e9, more than a 32-bit int holds.
        const long long n = x_major ? std::abs(x2 - x1) : std::abs(y2 - y1);
        const long long m = x_major ? std::abs(y2 - y1) : std::abs(x2 - x1);
        const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
        std::set<Pixel> expected;
        for (long long i = 0; i <= n; ++i) {
            // For n = 4 and m = 1, step 1 gives (2 + 4) / 8 = 0 and step 2 gives (4 + 4) / 8 = 1,
            // so the exact half already moves across. Working on absolute lengths and applying the
            // sign afterwards makes halves go away from the first end in every direction. The
            // check on n avoids dividing by zero for a single point.
            const long long across = n == 0 ? 0 : (2 * i * m + n) / (2 * n);
            const long long x = x1 + sx * (x_major ? i : across), y = y1 + sy * (x_major ? across : i);
            // The dash bit is picked by the step number i, which also counts steps that fall off
            // the surface. A line that enters from outside must therefore show the pattern in the
            // phase it has reached by then.
            if (x >= 0 && x < s.width() && y >= 0 && y < s.height() && ((pattern >> (15 - (i & 15))) & 1))
                expected.insert({static_cast<int>(x), static_cast<int>(y)});
        }
        ASSERT_EQ(lit(s), expected) << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

// Clipping keeps exactly the pixels of the unclipped line that lie in the
// viewport, whatever part of the line is cut away.
TEST(Surface, ClippedLineKeepsTheSamePixels) {
    Random random(12345);
    for (int n = 0; n < 300; ++n) {
        // Whole-number coordinates keep rounding out of the comparison, so that the filter below
        // can test a pixel against the viewport edges directly.
        auto coord = [&](int limit) { return std::floor(random.next() * static_cast<float>(limit)); };
        const float x1 = coord(320), y1 = coord(200), x2 = coord(320), y2 = coord(200);
        const float vx1 = coord(320), vy1 = coord(200), vx2 = coord(320), vy2 = coord(200);
        const std::uint16_t pattern = n % 2 ? 0xFFFF : 0xF0C3;
        Surface full = surface_in(ScreenMode::low), clipped = surface_in(ScreenMode::low);
        // The same line is drawn twice, once over the whole surface and once under a viewport. The
        // first picture, cut down by hand, is the expected result for the second.
        full.draw_line(x1, y1, x2, y2, 5, pattern);
        clipped.set_viewport(vx1, vy1, vx2, vy2);
        // The broken pattern shows whether clipping keeps count of the steps it skips. If the
        // dashes started afresh at the viewport edge, the lit pixels would shift along the line.
        clipped.draw_line(x1, y1, x2, y2, 5, pattern);
        std::set<Pixel> expected;
        for (const auto& [x, y] : lit(full))
            if (x >= std::min(vx1, vx2) && x <= std::max(vx1, vx2) && y >= std::min(vy1, vy2) &&
                y <= std::max(vy1, vy2))
                expected.insert({x, y});
        ASSERT_EQ(lit(clipped), expected) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

// A line that starts far off the surface keeps its course: its visible part
// is that of the short line with the same slope.
TEST(Surface, LineFromFarAwayIsDrawnWhereItCrosses) {
    Surface far, near;
    // Both lines have slope 1/2: 50300 / 100600 for the far one and 300 / 600 for the near one.
    // The far line passes through (0, 0) at step 100000, an even step, so its halves fall in the
    // same columns as those of the near line. Columns 0 to 600 give the 601 pixels.
    far.draw_line(-100000, -50000, 600, 300, 3);
    near.draw_line(0, 0, 600, 300, 3);
    EXPECT_EQ(lit(far), lit(near));
    EXPECT_EQ(lit(far).size(), 601u);
}

TEST(Surface, DashPatternStartsWithBit15AndRepeats) {
    const struct {
        std::uint16_t pattern;
        const char* expected;  // 34 pixels from x = 0
    } cases[] = {
        {0xAAAA, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
        {0xFF00, "########........########........##"},
        {0x8000, "#...............#...............#."},
        {0xFFFF, "##################################"},
    };
    for (const auto& c : cases) {
        Surface s;
        // 34 pixels are two full rounds of the 16-bit pattern plus two, enough to see it start
        // again: 0x8000 lights x = 0, 16 and 32.
        s.draw_line(0, 5, 33, 5, 1, c.pattern);
        std::string row;
        for (int x = 0; x < 34; ++x) row += s.read_pixel(static_cast<float>(x), 5) == 1 ? '#' : '.';
        EXPECT_EQ(row, c.expected) << std::hex << c.pattern;
    }
    // Vertical and backwards lines count from their first end point.
    Surface s;
    s.draw_line(7, 20, 7, 10, 1, 0xAAAA);
    // The line starts at y = 20 and runs upwards, so row y is step 20 - y. 0xAAAA lights the even
    // steps, which are the even rows.
    for (int y = 10; y <= 20; ++y) EXPECT_EQ(s.read_pixel(7, static_cast<float>(y)), y % 2 == 0 ? 1 : 0) << y;
}

TEST(Surface, FillBoxCornersInAnyOrderFillTheSameRectangle) {
    const struct {
        float x1, y1, x2, y2;
    } orders[] = {{10, 20, 30, 40}, {30, 40, 10, 20}, {10, 40, 30, 20}, {30, 20, 10, 40}};
    Surface reference;
    reference.fill_box(10, 20, 30, 40, 6);
    const auto expected = lit(reference);
    // Both corners belong to the box, so 10 to 30 is 21 columns and 20 to 40 is 21 rows.
    EXPECT_EQ(expected.size(), 21u * 21u);
    EXPECT_TRUE(expected.contains({10, 20}));
    EXPECT_TRUE(expected.contains({30, 40}));
    for (const auto& o : orders) {
        Surface s;
        s.fill_box(o.x1, o.y1, o.x2, o.y2, 6);
        EXPECT_EQ(lit(s), expected);
        Surface outline;
        outline.draw_box(o.x1, o.y1, o.x2, o.y2, 6);
        // Four edges of 21 pixels share their four corners: 4 * 21 - 4 = 80. The two reads after
        // this tell an empty inside, (20, 30), from a drawn right edge, (30, 30).
        EXPECT_EQ(lit(outline).size(), 4u * 20u);
        EXPECT_EQ(outline.read_pixel(20, 30), 0);
        EXPECT_EQ(outline.read_pixel(30, 30), 6);
    }
}

// Rows are set by stores of several sizes chosen by their width, the last
// overlapping the others: every width up to past the largest sets exactly
// its pixels, whatever the row's alignment.
TEST(Surface, FillBoxOfEveryWidthSetsExactlyItsPixels) {
    for (int width = 1; width <= 80; ++width) {
        // Eight neighbouring left columns give every remainder modulo 8, so each width is tried at
        // each offset within an 8-byte group.
        for (int left = 3; left <= 10; ++left) {
            Surface s;
            s.fill_box(static_cast<float>(left), 5, static_cast<float>(left + width - 1), 7, 6);
            std::set<Pixel> expected;
            for (int y = 5; y <= 7; ++y)
                for (int x = left; x < left + width; ++x) expected.insert({x, y});
            ASSERT_EQ(lit(s), expected) << "width " << width << " from " << left;
        }
    }
}

// A box fills exactly its overlap with the viewport: cut on each side, in
// any corner order, or nothing when they do not meet.
TEST(Surface, FillBoxFillsItsOverlapWithTheViewport) {
    // The viewport runs from 40 to 120 both ways with its edges included, so a box ending at 39 or
    // starting at 121 misses it by one pixel, while one starting at (120, 120) still sets that
    // corner.
    const struct {
        float x1, y1, x2, y2;
        int left, top, right, bottom;  // the filled rectangle; left > right for none
    } cases[] = {
        {50, 50, 60, 70, 50, 50, 60, 70},  // inside
        {20, 100, 60, 200, 40, 100, 60, 120},  // cut left and below
        {200, 30, 100, 90, 100, 40, 120, 90},  // cut right and above, corners swapped
        {0, 0, 639, 479, 40, 40, 120, 120},  // over all of it
        {10, 50, 39, 60, 1, 0, 0, 0},  // just left of it
        {50, 121, 60, 300, 1, 0, 0, 0},  // just below it
        {120, 120, 130, 130, 120, 120, 120, 120},  // one corner pixel
    };
    for (const auto& c : cases) {
        Surface s;
        s.set_viewport(40, 40, 120, 120);
        s.fill_box(c.x1, c.y1, c.x2, c.y2, 9);
        std::set<Pixel> expected;
        for (int y = c.top; y <= c.bottom && c.left <= c.right; ++y)
            for (int x = c.left; x <= c.right; ++x) expected.insert({x, y});
        EXPECT_EQ(lit(s), expected) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
}

TEST(Surface, PathBR5D5MovesThenDrawsDown) {
    Surface s;
    // The path has no start or colour of its own: it goes on from the point and the colour that
    // this call leaves behind.
    s.plot_pixel(0, 0, 14);  // the start point and the drawing colour
    s.draw_path("BR5D5");
    // B lifts the pen for one command only. BR5 moves to (5, 0) unseen, then D5 draws from there
    // and includes its own start, so column 5 holds six pixels.
    EXPECT_EQ(lit(s), (std::set<Pixel>{{0, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}));
    EXPECT_EQ(s.read_pixel(5, 3), 14);
    EXPECT_EQ(s.current_x(), 5);
    EXPECT_EQ(s.current_y(), 5);
}

TEST(Surface, PathCommandsMoveInTheirDirections) {
    // A letter without a number moves one step, and a space may stand between letter and number.
    // E, F, G and H go diagonally. In "R1 BU3 L1" the pen is at (51, 47) after the hidden move, so
    // L1 lights that pixel as well as (50, 47).
    const struct {
        const char* path;
        int end_x, end_y;
        std::set<Pixel> pixels;  // besides the start (50, 50)
    } cases[] = {
        {"U2", 50, 48, {{50, 49}, {50, 48}}},
        {"D", 50, 51, {{50, 51}}},
        {"L 2", 48, 50, {{49, 50}, {48, 50}}},
        {"E2", 52, 48, {{51, 49}, {52, 48}}},
        {"F1", 51, 51, {{51, 51}}},
        {"G1", 49, 51, {{49, 51}}},
        {"H1", 49, 49, {{49, 49}}},
        {"R1 BU3 L1", 50, 47, {{51, 50}, {51, 47}, {50, 47}}},
        {"BR10BD10", 60, 60, {}},
        {"R12",
         62,
         50,
         {{51, 50},
          {52, 50},
          {53, 50},
          {54, 50},
          {55, 50},
          {56, 50},
          {57, 50},
          {58, 50},
          {59, 50},
          {60, 50},
          {61, 50},
          {62, 50}}},
    };
    for (const auto& c : cases) {
        Surface s;
        s.plot_pixel(50, 50, 3);
        s.draw_path(c.path);
        // The table entry is const, so a copy takes the start pixel that plot_pixel set.
        auto expected = c.pixels;
        expected.insert({50, 50});
        EXPECT_EQ(lit(s), expected) << c.path;
        EXPECT_EQ(s.current_x(), c.end_x) << c.path;
        EXPECT_EQ(s.current_y(), c.end_y) << c.path;
    }
}

TEST(Surface, PathWithHugeCountsStaysOnTheSurface) {
    Surface s;
    s.plot_pixel(100, 100, 2);
    // The first count has 20 digits and exceeds even an unsigned 64-bit integer, the second
    // exceeds 32 bits. R must still run to the right edge and not wrap to a negative move, and the
    // huge BL must stay undrawn, which the dark pixel at x = 99 shows.
    s.draw_path("R99999999999999999999 BL99999999999 D5");
    EXPECT_EQ(s.read_pixel(639, 100), 2);
    EXPECT_EQ(s.read_pixel(99, 100), 0);
}

TEST(Surface, ArcRunsAnticlockwiseOnTheScreen) {
    Surface s;
    s.draw_arc(320, 240, 100, 4, 0, static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(s.read_pixel(420, 240), 4);  // angle 0, to the right
    EXPECT_EQ(s.read_pixel(320, 140), 4);  // pi/2, up
    // The quarter from 0 to pi/2 lies wholly to the right of and above the centre. A clockwise arc
    // would light pixels below y = 240.
    for (const auto& [x, y] : lit(s)) {
        EXPECT_GE(x, 320);
        EXPECT_LE(y, 240);
    }
    // After an arc the current point is its centre, not the last point drawn.
    EXPECT_EQ(s.current_x(), 320);
    EXPECT_EQ(s.current_y(), 240);
}

TEST(Surface, ArcWithEndBeforeStartRunsThroughZero) {
    Surface s;
    // The end is smaller than the start, so the arc goes on through 2 pi to 0.45 + 6.28, a span of
    // about 0.93. Running from 0.45 up to 5.8 instead would pass through the left half, which the
    // check x > 320 below rules out.
    s.draw_arc(320, 240, 100, 4, 5.8f, 0.45f);
    const auto pixels = lit(s);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(pixels.contains({420, 240}));
    for (const auto& [x, y] : pixels) EXPECT_GT(x, 320) << x << "," << y;
    // Both ends: 5.8 lies below the axis (y grows downwards), 0.45 above it.
    EXPECT_EQ(
        s.read_pixel(static_cast<float>(320 + 100 * std::cos(5.8)), static_cast<float>(240 - 100 * std::sin(5.8))), 4);
    EXPECT_EQ(
        s.read_pixel(static_cast<float>(320 + 100 * std::cos(0.45)), static_cast<float>(240 - 100 * std::sin(0.45))),
        4);
}

TEST(Surface, ArcAspectScalesTheVerticalRadius) {
    Surface s;
    s.draw_arc(320, 240, 100, 7, 0, static_cast<float>(2 * std::numbers::pi), 0.5f);
    // The limits start beyond the opposite edges, so the first pixel replaces them all; if nothing
    // were drawn they would stay there and fail the checks.
    int top = 480, bottom = -1, left = 640, right = -1;
    for (const auto& [x, y] : lit(s)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // The aspect 0.5 turns the vertical radius into 50, giving rows 240 - 50 to 240 + 50, while
    // the horizontal radius stays 100, giving columns 220 to 420.
    EXPECT_EQ(top, 190);
    EXPECT_EQ(bottom, 290);
    EXPECT_EQ(left, 220);
    EXPECT_EQ(right, 420);
}

// Every point of a circle has a drawn pixel next to it (no gaps), and no
// pixel strays from the outline. The largest circle shows only its top.
TEST(Surface, CirclesHaveNoGaps) {
    // The last two centres lie far below the surface. Their tops are at y = 2200 - 2000 = 200 and
    // y = 100300 - 100000 = 300, so only a shallow piece of each circle is visible.
    const struct { float radius, cy; } circles[] = {{3, 240}, {40, 240}, {230, 240}, {2000, 2200}, {100000, 100300}};
    for (const auto& c : circles) {
        Surface s;
        s.draw_arc(320, c.cy, c.radius, 9);
        const auto pixels = lit(s);
        int checked = 0;
        for (int i = 0; i < 200000; ++i) {
            const double a = 2 * std::numbers::pi * i / 200000;
            const double x = 320 + c.radius * std::cos(a), y = c.cy - c.radius * std::sin(a);
            // Points within a pixel of the border are skipped, so that the 3 by 3 neighbourhood
            // looked at below always lies on the surface.
            if (x < 1 || x > 638 || y < 1 || y > 478) continue;
            ++checked;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near =
                        pixels.contains({static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy});
            ASSERT_TRUE(near) << "radius " << c.radius << " angle " << a;
        }
        // Without this, a circle with no point on the surface would pass with nothing checked.
        EXPECT_GT(checked, 0);
        // The other direction: each drawn pixel must lie within one pixel of the true radius,
        // which catches strays that the search for gaps would not notice.
        for (const auto& [x, y] : pixels) EXPECT_NEAR(std::hypot(x - 320.0, y - c.cy), c.radius, 1.0) << c.radius;
    }
}

TEST(Surface, ViewportLimitsDrawingAndClearing) {
    Surface s;
    s.fill_box(0, 0, 639, 479, 3);
    // The viewport covers columns 10 to 20 and rows 30 to 40, edges included. Clearing touches
    // just that area, so the pixels one step outside keep colour 3. They can still be read,
    // because reading is not limited by the viewport.
    s.set_viewport(20, 30, 10, 40);  // corners in either order
    s.clear_surface();
    for (const auto& [x, y] : std::vector<Pixel>{{10, 30}, {20, 40}, {15, 35}}) EXPECT_EQ(s.read_pixel(x, y), 0);
    for (const auto& [x, y] : std::vector<Pixel>{{9, 30}, {21, 40}, {15, 29}, {15, 41}})
        EXPECT_EQ(s.read_pixel(x, y), 3);
    s.draw_line(0, 35, 639, 35, 5);
    s.plot_pixel(5, 5, 5);
    // Every point of this arc is 50 pixels from (15, 35), well outside the small viewport around
    // its centre, so it must leave no trace.
    s.draw_arc(15, 35, 50, 5);
    EXPECT_EQ(s.read_pixel(9, 35), 3);
    EXPECT_EQ(s.read_pixel(10, 35), 5);
    EXPECT_EQ(s.read_pixel(20, 35), 5);
    EXPECT_EQ(s.read_pixel(21, 35), 3);
    EXPECT_EQ(s.read_pixel(5, 5), 3);
    s.reset_viewport();
    s.plot_pixel(5, 5, 5);
    EXPECT_EQ(s.read_pixel(5, 5), 5);
}

TEST(Surface, WorldWindowMapsOntoTheViewport) {
    Surface s;
    s.set_mode(ScreenMode::low);
    s.set_viewport(11, 11, 308, 188);
    s.set_world_window(0, 0, 319, 199);
    const struct {
        float x, y;
        int px, py;
    } points[] = {
        {0, 0, 11, 11},
        {319, 199, 308, 188},
        {159.5f, 99.5f, 160, 100},  // 11 + 148.5 and 11 + 88.5: halves go to even
        {100, 50, 104, 55},  // 11 + 100 * 297 / 319 = 104.1, 11 + 50 * 177 / 199 = 55.5 -> 55.47
    };
    for (const auto& p : points) {
        s.plot_pixel(p.x, p.y, 12);
        EXPECT_EQ(s.current_x(), p.x);  // the current point stays in world coordinates
        EXPECT_EQ(s.current_y(), p.y);
        // With the window lifted, read_pixel takes plain pixel positions and shows where the point
        // really landed. The window is then set again to show that reading goes through the same
        // mapping as plotting.
        s.reset_world_window();
        EXPECT_EQ(s.read_pixel(static_cast<float>(p.px), static_cast<float>(p.py)), 12) << p.x << "," << p.y;
        s.set_world_window(0, 0, 319, 199);
        EXPECT_EQ(s.read_pixel(p.x, p.y), 12);
    }
    // Setting the mode again wipes the points plotted above, and with them the viewport and
    // window, which therefore have to be set up once more.
    s.set_mode(ScreenMode::low);
    s.set_viewport(11, 11, 308, 188);
    s.set_world_window(0, 0, 319, 199);
    // The line runs past both sides of the window: x = -50 maps to about -35.5 and x = 400 to
    // about 383.4. It is cut at the viewport edges, columns 11 and 308, and not at the surface
    // edge.
    s.draw_line(-50, 0, 400, 0, 2);
    s.reset_world_window();
    EXPECT_EQ(s.read_pixel(10, 11), 0);
    EXPECT_EQ(s.read_pixel(11, 11), 2);
    EXPECT_EQ(s.read_pixel(308, 11), 2);
    EXPECT_EQ(s.read_pixel(309, 11), 0);
}

TEST(Surface, PathUnderWorldWindowEndsInWorldCoordinates) {
    Surface s;
    s.set_viewport(100, 100, 200, 200);
    s.set_world_window(0, 0, 10, 10);  // ten pixels a unit
    s.plot_pixel(1, 1, 4);  // pixel (110, 110)
    s.draw_path("R20");  // path units are pixels
    // R20 moves 20 pixels, which at ten pixels a unit is 2 units, so x goes from 1 to 3 while y
    // stays.
    EXPECT_FLOAT_EQ(s.current_x(), 3);
    EXPECT_FLOAT_EQ(s.current_y(), 1);
    s.reset_world_window();
    EXPECT_EQ(s.read_pixel(130, 110), 4);
    EXPECT_EQ(s.read_pixel(131, 110), 0);
}

TEST(Surface, DegenerateWorldWindowDoesNotDivideByZero) {
    Surface s;
    s.set_viewport(10, 10, 20, 20);
    // A window of no width and no height leaves no scale to divide by. Any point then lands on the
    // viewport's first corner, here (10, 10), however far away it is.
    s.set_world_window(5, 5, 5, 5);
    s.plot_pixel(100, -100, 3);
    s.reset_world_window();
    EXPECT_EQ(s.read_pixel(10, 10), 3);
}

// No float, however wild, writes outside the viewport or outside memory.
TEST(Surface, WildCoordinatesNeverWriteOutsideTheViewport) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides NaN and the infinities, 3e9 is beyond a 32-bit int and 1e30 beyond a 64-bit one,
    // where a plain conversion from float would be undefined. 700, -1 and 250 are ordinary numbers
    // that miss the viewport.
    const float wild[] = {nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 700, -1, 250};
    for (const ScreenMode mode : {ScreenMode::low, ScreenMode::high}) {
        for (const bool world : {false, true}) {
            Surface s = surface_in(mode);
            s.set_viewport(40, 40, 120, 120);
            for (const float a : wild)
                for (const float b : wild) {
                    if (world) s.set_world_window(0, 0, a, b);  // wild windows too
                    s.draw_line(a, b, b, a, 1, 0xF0F0);
                    s.draw_line(250, 250, a, b, 2);
                    s.draw_box(a, 60, b, 70, 3);
                    s.fill_box(a, b, 80, 80, 4);
                    s.plot_pixel(a, b, 5);
                    s.draw_arc(a, b, 30, 6);
                    s.draw_arc(80, 80, a, 7, b, 1.0f, a);
                    s.draw_arc(80, 80, 20, 8, a, b, 2.0f);
                    // The colour is wild here too, so its conversion to an index faces the same
                    // values as the coordinates.
                    s.draw_line(a, b, a, b, b);
                    s.draw_path("U5R5");
                    (void)s.read_pixel(a, b);
                    PixelBlock block = s.copy_block(a, b, 60, 60);
                    // A block between wild corners could ask for an enormous amount of memory. Its
                    // size has to stay bounded, at most three times the surface each way.
                    EXPECT_LE(block.width, 3 * s.width());
                    EXPECT_LE(block.height, 3 * s.height());
                    s.paste_block(a, b, block, PasteMode::inverted);
                }
            s.reset_world_window();
            for (const auto& [x, y] : lit(s)) {
                ASSERT_GE(x, 40);
                ASSERT_LE(x, 120);
                ASSERT_GE(y, 40);
                ASSERT_LE(y, 120);
            }
            // Something must have been drawn, or the bounds checked above would hold for an empty
            // picture.
            EXPECT_FALSE(lit(s).empty());
        }
    }
}

TEST(Surface, ViewportOffTheSurfaceDrawsNothing) {
    Surface s;
    // A viewport wholly off the surface must stay empty. Pulling its corners back to the nearest
    // pixel would leave (639, 479) open to drawing.
    s.set_viewport(700, 500, 900, 900);
    s.fill_box(0, 0, 639, 479, 2);
    s.draw_line(0, 0, 639, 479, 2);
    s.clear_surface();
    EXPECT_TRUE(lit(s).empty());
}

TEST(Surface, ColoursKeepTheBitsOfTheColourCount) {
    Surface s;
    // Sixteen colours keep the low four bits: 17 is 10001 in binary, which leaves 1. Fractions are
    // rounded first, halves to the even number, so 2.5 gives 2 and 3.5 gives 4.
    s.plot_pixel(0, 0, 17);  // 16 colours: 17 -> 1
    s.plot_pixel(1, 0, 2.5f);
    s.plot_pixel(2, 0, 3.5f);
    EXPECT_EQ(s.read_pixel(0, 0), 1);
    EXPECT_EQ(s.read_pixel(1, 0), 2);
    EXPECT_EQ(s.read_pixel(2, 0), 4);
    s.set_mode(ScreenMode::low);
    s.plot_pixel(0, 0, 200);
    EXPECT_EQ(s.read_pixel(0, 0), 200);
    // Outside the surface the answer is -1, which no colour index can be, so callers can tell it
    // from a black pixel.
    EXPECT_EQ(s.read_pixel(-1, 0), -1);
    EXPECT_EQ(s.read_pixel(320, 0), -1);
    EXPECT_EQ(s.read_pixel(0, 200), -1);
}

TEST(Surface, CopyAndPasteBlocks) {
    Surface s = surface_in(ScreenMode::low);
    s.plot_pixel(10, 10, 0);
    s.plot_pixel(11, 10, 1);
    s.plot_pixel(10, 11, 200);
    s.plot_pixel(11, 11, 255);
    const PixelBlock block = s.copy_block(11, 11, 10, 10);  // corners either order
    EXPECT_EQ(block.width, 2);
    EXPECT_EQ(block.height, 2);
    // Pixels are stored row by row from the top left, whichever corner was named first.
    EXPECT_EQ(block.pixels, (std::vector<std::uint8_t>{0, 1, 200, 255}));
    s.paste_block(100, 50, block);
    s.paste_block(200, 50, block, PasteMode::inverted);
    const int expected_replace[] = {0, 1, 200, 255};
    // Inverting takes each colour from the highest one: 255 - 200 = 55 in this mode. With the 16
    // colours of the other mode below, 5 becomes 15 - 5 = 10.
    const int expected_inverted[] = {255, 254, 55, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.read_pixel(static_cast<float>(100 + i % 2), static_cast<float>(50 + i / 2)), expected_replace[i]);
        EXPECT_EQ(s.read_pixel(static_cast<float>(200 + i % 2), static_cast<float>(50 + i / 2)), expected_inverted[i]);
    }

    Surface h;
    h.plot_pixel(1, 0, 5);
    h.plot_pixel(2, 0, 15);
    const PixelBlock row = h.copy_block(0, 0, 2, 0);
    h.paste_block(10, 10, row, PasteMode::inverted);
    EXPECT_EQ(h.read_pixel(10, 10), 15);
    EXPECT_EQ(h.read_pixel(11, 10), 10);
    EXPECT_EQ(h.read_pixel(12, 10), 0);
}

TEST(Surface, BlocksAreClipped) {
    Surface s = surface_in(ScreenMode::low);
    s.fill_box(0, 0, 319, 199, 9);
    const PixelBlock block = s.copy_block(-2, -1, 1, 0);  // partly off the surface
    EXPECT_EQ(block.width, 4);
    EXPECT_EQ(block.height, 2);
    // The block keeps its full size of 4 by 2. Row -1 and columns -2 and -1 lie off the surface
    // and read as 0, so only the last two entries, from (0, 0) and (1, 0), carry colour 9.
    EXPECT_EQ(block.pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 9, 9}));
    s.clear_surface();
    s.set_viewport(0, 0, 100, 100);
    const PixelBlock big = [] {
        PixelBlock b;
        b.width = 10;
        b.height = 10;
        b.pixels.assign(100, 7);
        return b;
    }();
    s.paste_block(95, -5, big);
    s.paste_block(-5, 95, big);
    const auto pixels = lit(s);
    // The first paste shows columns 95 to 100 and rows 0 to 4, which is 6 * 5; the second shows
    // columns 0 to 4 and rows 95 to 100, which is 5 * 6. They do not overlap.
    EXPECT_EQ(pixels.size(), 6u * 5u + 5u * 6u);
    for (const auto& [x, y] : pixels) {
        EXPECT_LE(x, 100);
        EXPECT_LE(y, 100);
    }
    PixelBlock broken;  // fewer pixels than its size says
    broken.width = 50;
    broken.height = 50;
    broken.pixels.assign(10, 1);
    // A block that claims 2500 pixels but holds 10 is not drawn at all, not even the part it has.
    // Its place does not meet the two earlier pastes, so any pixel set would raise the count.
    s.paste_block(0, 0, broken);
    EXPECT_EQ(lit(s).size(), pixels.size());
}

TEST(Surface, PaletteEntriesAndDefaults) {
    const auto& high = default_palette(ScreenMode::high);
    const struct {
        int index;
        Rgb6 rgb;
    } high_entries[] = {{0, {0, 0, 0}},    {1, {0, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}}, {8, {21, 21, 21}},
                        {9, {21, 21, 63}}, {12, {63, 21, 21}}, {14, {63, 63, 21}}, {15, {63, 63, 63}}};
    for (const auto& e : high_entries) EXPECT_EQ(high[static_cast<std::size_t>(e.index)], e.rgb) << e.index;

    const auto& low = default_palette(ScreenMode::low);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(low[static_cast<std::size_t>(i)], high[static_cast<std::size_t>(i)]);
    EXPECT_EQ(low[16], (Rgb6{0, 0, 0}));
    EXPECT_EQ(low[31], (Rgb6{63, 63, 63}));
    // Entries 16 to 31 form a grey ramp from black to full white, and each step must be strictly
    // brighter than the last.
    for (int i = 17; i < 32; ++i) {
        const Rgb6 c = low[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.g, c.b);
        EXPECT_GT(c.r, low[static_cast<std::size_t>(i - 1)].r) << i;
    }
    const struct {
        int index;
        Rgb6 rgb;
    } low_entries[] = {{32, {0, 0, 63}},   {36, {63, 0, 63}}, {40, {63, 0, 0}},  {44, {63, 63, 0}},
                       {48, {0, 63, 0}},   {52, {0, 63, 63}}, {55, {0, 16, 63}}, {56, {31, 31, 63}},
                       {80, {45, 45, 63}}, {104, {0, 0, 28}}, {176, {0, 0, 16}}, {247, {11, 12, 16}},
                       {248, {0, 0, 0}},   {255, {0, 0, 0}}};
    for (const auto& e : low_entries) EXPECT_EQ(low[static_cast<std::size_t>(e.index)], e.rgb) << e.index;

    Surface s = surface_in(ScreenMode::low);
    s.plot_pixel(3, 3, 200);
    s.set_palette_entry(200, pack_colour(10, 20, 30));
    EXPECT_EQ(s.palette()[200], (Rgb6{10, 20, 30}));
    EXPECT_EQ(s.read_pixel(3, 3), 200);  // pixels keep their index; the colour changes with the entry
    s.set_palette_rgb(201, 63, 0, 1);
    EXPECT_EQ(s.palette()[201], (Rgb6{63, 0, 1}));
    // This is a copy, not a reference, so it can show that the two calls below, one past the end
    // and one before the start, change nothing.
    const auto before = s.palette();
    s.set_palette_entry(256, pack_colour(1, 1, 1));
    s.set_palette_entry(-1, pack_colour(1, 1, 1));
    EXPECT_EQ(s.palette(), before);
    s.set_mode(ScreenMode::high);
    s.set_palette_entry(16, pack_colour(1, 1, 1));  // 16 colours only
    EXPECT_EQ(s.palette(), default_palette(ScreenMode::high));
}

TEST(SurfaceText, PrintedTextReadsBackInBothModes) {
    std::string all;
    for (int c = 33; c <= 126; ++c) all += static_cast<char>(c);
    for (const ScreenMode mode : {ScreenMode::low, ScreenMode::high}) {
        Surface s = surface_in(mode);
        const int columns = s.text_columns();
        s.set_text_cursor(2, 1);
        s.print_text(all, false);
        // The text wraps at the right edge, so character i sits i / columns rows down. With 40
        // columns, character 45 is in row 3, column 6.
        for (int i = 0; i < static_cast<int>(all.size()); ++i)
            EXPECT_EQ(s.read_text_cell(2 + i / columns, 1 + i % columns), all[static_cast<std::size_t>(i)]) << i;
        // (In the 8 x 8 font "#", "@", "B", "M", "N", "Q" and "W" light more
        // than half their cell: the background is then the rarer colour.)
        s.set_text_cursor(1, 1);
        s.print_text("\xDB", false);
        EXPECT_EQ(s.read_text_cell(1, 1), 32);  // a full block is one colour: blank
        // Cells just outside the grid, on any side, read as blanks and do not reach beyond the
        // pixels.
        EXPECT_EQ(s.read_text_cell(0, 1), 32);
        EXPECT_EQ(s.read_text_cell(1, columns + 1), 32);
        EXPECT_EQ(s.read_text_cell(s.text_rows() + 1, 1), 32);
    }
}

TEST(SurfaceText, CellsAreRecognisedWhateverTheirColours) {
    for (const ScreenMode mode : {ScreenMode::low, ScreenMode::high}) {
        Surface s = surface_in(mode);
        s.set_text_cursor(3, 4);
        s.print_text("Ab7", false);
        // Recolour the text as a shading effect does: colour 15 on pixel row
        // i of the line becomes 15 - i, a gradient within each cell.
        const int top = 2 * s.cell_height();
        for (int y = top; y < top + s.cell_height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (s.read_pixel(static_cast<float>(x), static_cast<float>(y)) == 15)
                    s.plot_pixel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(15 - (y - top)));
        EXPECT_EQ(s.read_text_cell(3, 4), 'A');
        EXPECT_EQ(s.read_text_cell(3, 5), 'b');
        EXPECT_EQ(s.read_text_cell(3, 6), '7');
        // Inverted: the background becomes the brightest colour.
        const int h = s.cell_height();
        // Columns 24 to 47 are the three 8-pixel cells 4 to 6, and the rows are those of text row
        // 3. Only these cells are inverted, so the rest of the line keeps its black background.
        const PixelBlock cells = s.copy_block(24, static_cast<float>(2 * h), 47, static_cast<float>(3 * h - 1));
        s.paste_block(24, static_cast<float>(2 * h), cells, PasteMode::inverted);
        EXPECT_EQ(s.read_text_cell(3, 4), 'A');
        EXPECT_EQ(s.read_text_cell(3, 6), '7');
        // A cell of one colour is blank; a stray pixel spoils the match.
        s.fill_box(0, 0, 7, static_cast<float>(h - 1), 4);
        EXPECT_EQ(s.read_text_cell(1, 1), 32);
        // This is the bottom right pixel of the cell that holds "7". It has to be background for
        // the next step to count as a stray mark; were it part of the glyph, the recolouring could
        // leave the shape intact.
        ASSERT_EQ(s.read_pixel(47, static_cast<float>(3 * h - 1)), s.colour_count() - 1);  // background
        s.plot_pixel(47, static_cast<float>(3 * h - 1), 3);
        // A shape that matches no character reads as 32, the same as a blank, and the damage stays
        // within its own cell.
        EXPECT_EQ(s.read_text_cell(3, 6), 32);
        EXPECT_EQ(s.read_text_cell(3, 4), 'A');
    }
}

TEST(SurfaceText, PrintOverwritesTheCellBackground) {
    Surface s = surface_in(ScreenMode::low);
    s.fill_box(0, 0, 319, 199, 4);
    // Even a space paints its whole cell, turning the 64 pixels from 4 to 0. Printed text
    // therefore erases what lies under it, but not the neighbouring cell, as the read at (16, 0)
    // shows.
    s.print_text(" ", false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(s.read_pixel(static_cast<float>(x), static_cast<float>(y)), 0);
    s.print_text("I", false);
    std::set<int> colours;
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) colours.insert(s.read_pixel(static_cast<float>(x), static_cast<float>(y)));
    EXPECT_EQ(colours, (std::set<int>{0, 15}));
    EXPECT_EQ(s.read_pixel(16, 0), 4);
}

TEST(SurfaceText, CursorMovesAfterTextAndWithLineEnds) {
    Surface s = surface_in(ScreenMode::low);
    s.set_text_cursor(5, 10);
    s.print_text("abc", false);
    EXPECT_EQ(s.text_row(), 5);
    EXPECT_EQ(s.text_column(), 13);
    s.print_text("d", true);
    EXPECT_EQ(s.read_text_cell(5, 13), 'd');
    EXPECT_EQ(s.text_row(), 6);
    EXPECT_EQ(s.text_column(), 1);
    s.print_number(-7, false);
    EXPECT_EQ(s.read_text_cell(6, 1), '-');
    EXPECT_EQ(s.read_text_cell(6, 2), '7');
    // A number takes a space after it, and one that is not negative also takes a space in place of
    // the sign. So "-7 " ends at column 4, and the next number puts its blank there and its "3" in
    // column 5.
    EXPECT_EQ(s.text_column(), 4);  // "-7 "
    s.print_number(3.5f, true);
    EXPECT_EQ(s.read_text_cell(6, 5), '3');
    EXPECT_EQ(s.read_text_cell(6, 6), '.');
    EXPECT_EQ(s.read_text_cell(6, 7), '5');
    EXPECT_EQ(s.text_row(), 7);
    s.fill_box(0, 0, 319, 199, 2);
    // Clearing also sends the text cursor home to row 1, column 1.
    s.clear_surface();
    EXPECT_EQ(s.text_row(), 1);
    EXPECT_EQ(s.text_column(), 1);
}

TEST(SurfaceText, TextWrapsAtTheRightEdge) {
    Surface s = surface_in(ScreenMode::low);
    s.set_text_cursor(3, 39);
    s.print_text("WXYZ", false);
    EXPECT_EQ(s.read_text_cell(3, 39), 'W');
    EXPECT_EQ(s.read_text_cell(3, 40), 'X');
    EXPECT_EQ(s.read_text_cell(4, 1), 'Y');
    EXPECT_EQ(s.read_text_cell(4, 2), 'Z');
    EXPECT_EQ(s.text_row(), 4);
    EXPECT_EQ(s.text_column(), 3);
    // Text that ends exactly at the edge takes one line end, not two.
    s.set_text_cursor(10, 39);
    // "AB" fills columns 39 and 40. Reaching the edge and the line end together move down one row,
    // from 10 to 11; counting both would leave a blank row in between.
    s.print_text("AB", true);
    EXPECT_EQ(s.text_row(), 11);
    EXPECT_EQ(s.text_column(), 1);
}

TEST(SurfaceText, LineEndOnTheLastRowScrollsTheScreen) {
    for (const ScreenMode mode : {ScreenMode::low, ScreenMode::high}) {
        Surface s = surface_in(mode);
        const int last = s.text_rows();
        s.print_text("top", false);
        s.set_text_cursor(2, 1);
        s.print_text("second", false);
        s.set_text_cursor(last, 1);
        // The line end in the last row moves the whole picture up one text row: "top" is lost,
        // "second" comes to row 1, "bottom" to the row above the last, and the last row is left
        // blank.
        s.print_text("bottom", true);
        EXPECT_EQ(s.text_row(), last);
        EXPECT_EQ(s.text_column(), 1);
        EXPECT_EQ(s.read_text_cell(1, 1), 's');
        EXPECT_EQ(s.read_text_cell(last - 1, 1), 'b');
        EXPECT_EQ(s.read_text_cell(last, 1), 32);
        // Wrapping past the last cell scrolls too.
        s.set_text_cursor(last, s.text_columns());
        // P fills the last cell and Q has no room, so the screen scrolls before Q is drawn. P ends
        // up one row higher, and "bottom", already moved once, is now two rows above the last.
        s.print_text("PQ", false);
        EXPECT_EQ(s.read_text_cell(last - 1, s.text_columns()), 'P');
        EXPECT_EQ(s.read_text_cell(last, 1), 'Q');
        EXPECT_EQ(s.read_text_cell(last - 2, 1), 'b');
    }
}

TEST(SurfaceText, CursorIsKeptOnTheGrid) {
    Surface s = surface_in(ScreenMode::low);
    // Each value is limited on its own to the 25 rows and 40 columns: row 0 becomes 1 and column
    // 99 becomes 40.
    s.set_text_cursor(0, 99);
    EXPECT_EQ(s.text_row(), 1);
    EXPECT_EQ(s.text_column(), 40);
    s.set_text_cursor(26, -3);
    EXPECT_EQ(s.text_row(), 25);
    EXPECT_EQ(s.text_column(), 1);
    // The cursor is now in the last row after an out-of-range request. The picture must change
    // when a character is printed, which shows that the limited position is one that text really
    // appears at.
    const auto before = snapshot(s);
    s.print_text("x", false);
    EXPECT_NE(snapshot(s), before);
}

}  // namespace
}  // namespace vx
