// The hi-res picture beside the surface: every drawing operation carried out
// on both, and compared block by block. Operations that cover whole pixels
// (fills, boxes, pixels, text, pastes, clearing) must leave each N x N block
// in its pixel's colour; lines must cover the exact line, keep N times the
// surface's weight and stay within one pixel of what the surface drew. The
// surface itself must draw exactly what it draws without a mirror.
#include "hires_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "rounding.h"
#include "surface.h"

namespace vx {
namespace {

constexpr int line_colour = 14;

struct Point {
    double x, y;
};

std::uint8_t fine_at(const HiresSurface& h, int x, int y) {
    return h.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width()) + static_cast<std::size_t>(x)];
}

std::uint8_t game_at(const Surface& s, int x, int y) {
    return s.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width()) + static_cast<std::size_t>(x)];
}

// Every fine pixel in its block's colour; the first that is not, or empty.
std::string blocks_differ(const Surface& s, const HiresSurface& h) {
    const int n = h.factor();
    if (h.width() != s.width() * n || h.height() != s.height() * n) return "wrong size";
    for (int y = 0; y < h.height(); ++y)
        for (int x = 0; x < h.width(); ++x)
            if (fine_at(h, x, y) != game_at(s, x / n, y / n))
                return "fine pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(fine_at(h, x, y)) + ", its pixel " + std::to_string(game_at(s, x / n, y / n));
    return {};
}

// Points along the segment, none at a pixel's edge.
void add_segment(std::vector<Point>& to, double x1, double y1, double x2, double y2) {
    for (int k = 0; k < 200; ++k) {
        const double t = (k + 0.37) / 200;
        to.push_back({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
    }
}

void add_arc(std::vector<Point>& to, double cx, double cy, double r, double from, double to_angle, double aspect) {
    for (int k = 0; k < 400; ++k) {
        const double a = from + (to_angle - from) * (k + 0.37) / 400;
        to.push_back({cx + r * std::cos(a), cy - r * aspect * std::sin(a)});
    }
}

std::vector<Point> segment(double x1, double y1, double x2, double y2) {
    std::vector<Point> p;
    add_segment(p, x1, y1, x2, y2);
    return p;
}

// The first point of the exact line, where it lies on the picture, that is
// not in the line's colour; or empty.
std::string exact_line_missing(const HiresSurface& h, const std::vector<Point>& points) {
    const int n = h.factor();
    for (const Point& p : points) {
        const int x = static_cast<int>(std::lround(p.x * n + (n - 1) / 2.0));
        const int y = static_cast<int>(std::lround(p.y * n + (n - 1) / 2.0));
        if (p.x < 0 || p.y < 0 || x >= h.width() || y >= h.height()) continue;
        if (fine_at(h, x, y) != line_colour) return "exact line at " + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    return {};
}

// How the line's fine pixels are held against the surface's pixels of the
// line's colour, over its pixels left..right by top..bottom.
struct NearTheLine {
    int left, top, right, bottom;
    // From fractions the surface rounds the ends first, so its line may lie
    // a pixel off the exact one: a pixel it set then needs fine pixels of the
    // line in its block or a neighbouring one.
    bool set_pixel_may_be_a_pixel_off = false;
    // A neighbour off the surface may be one the line passed through.
    bool off_surface_is_near = false;
};

struct LineWeight {
    int game = 0, fine = 0;
};

// Every pixel the surface set has fine pixels of the line in its block (or
// near it, as above), and every fine pixel of the line lies within a pixel
// of one the surface set; the first that does not, or empty. Counts the
// pixels of both.
std::string far_from_the_line(const Surface& s, const HiresSurface& h, const NearTheLine& area, LineWeight& weight) {
    const int n = h.factor();
    std::vector<int> in_block(static_cast<std::size_t>(s.width() * s.height()));
    for (int y = area.top * n; y < (area.bottom + 1) * n; ++y)
        for (int x = area.left * n; x < (area.right + 1) * n; ++x)
            if (fine_at(h, x, y) == line_colour) ++in_block[static_cast<std::size_t>(y / n * s.width() + x / n)];
    auto near = [&](int x, int y, auto&& holds) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const bool on_surface = x + dx >= 0 && x + dx < s.width() && y + dy >= 0 && y + dy < s.height();
                if (on_surface ? holds(x + dx, y + dy) : area.off_surface_is_near) return true;
            }
        return false;
    };
    auto has_fine = [&](int x, int y) { return in_block[static_cast<std::size_t>(y * s.width() + x)] > 0; };
    auto is_set = [&](int x, int y) { return game_at(s, x, y) == line_colour; };
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            weight.fine += in_block[static_cast<std::size_t>(y * s.width() + x)];
            weight.game += is_set(x, y);
            const std::string at = std::to_string(x) + "," + std::to_string(y);
            if (is_set(x, y) && !(area.set_pixel_may_be_a_pixel_off ? near(x, y, has_fine) : has_fine(x, y)))
                return "pixel " + at + " has no fine pixel of the line";
            if (has_fine(x, y) && !near(x, y, is_set))
                return "fine line pixels at " + at + ", far from the surface's line";
        }
    }
    return {};
}

struct Operation {
    const char* name;
    ScreenMode mode;
    std::function<void(Surface&)> draw;
    // Empty: the operation covers whole pixels, every block must be its
    // pixel's colour. Else points of the exact line(s) in surface pixels.
    std::vector<Point> on_line;
    // A solid line between whole pixels, inside the viewport: exactly
    // N x N fine pixels for each pixel the surface set.
    bool exact_weight = false;
};

std::vector<Operation> operations() {
    const double pi = std::numbers::pi;
    std::vector<Operation> ops = {
        {"fill box, corners either way",
         ScreenMode::high,
         [](Surface& s) {
             s.fill_box(30.4f, 20.6f, 10.2f, 5.5f, 3);
             s.fill_box(600, 400, 700, 500, 5);
         },
         {}},
        {"box outline", ScreenMode::high, [](Surface& s) { s.draw_box(12.5f, 40.2f, 90.7f, 8.4f, 9); }, {}},
        {"plotted pixels",
         ScreenMode::low,
         [](Surface& s) {
             for (int i = 0; i < 40; ++i) s.plot_pixel(static_cast<float>(i * 7 % 320) + 0.3f, i * 0.6f, 40.0f + i);
         },
         {}},
        {"text and numbers",
         ScreenMode::high,
         [](Surface& s) {
             s.set_text_cursor(3, 5);
             s.print_text("Wave 3 of", false);
             s.print_number(-12.5f, true);
         },
         {}},
        {"text that scrolls the screen",
         ScreenMode::low,
         [](Surface& s) {
             s.fill_box(0, 0, 319, 199, 4);
             s.set_text_cursor(25, 1);
             s.print_text("last row", true);
         },
         {}},
        {"pasted block, replace and inverted",
         ScreenMode::high,
         [](Surface& s) {
             s.fill_box(10, 10, 30, 30, 2);
             s.fill_box(15, 15, 20, 40, 7);
             const PixelBlock b = s.copy_block(5, 5, 35, 45);
             s.paste_block(100, 100, b);
             s.paste_block(300.4f, 200.6f, b, PasteMode::inverted);
             s.paste_block(630, 470, b);  // cut at the edge
         },
         {}},
        {"cleared viewport",
         ScreenMode::low,
         [](Surface& s) {
             s.fill_box(0, 0, 319, 199, 12);
             s.set_viewport(40, 30, 99, 80);
             s.clear_surface();
         },
         {}},
        {"fills and boxes clipped to the viewport",
         ScreenMode::high,
         [](Surface& s) {
             s.set_viewport(100, 50, 200, 120);
             s.fill_box(0, 0, 639, 479, 6);
             s.draw_box(150, 20, 300, 100, 11);
             s.plot_pixel(99, 60, 13);  // outside
         },
         {}},
        {"mode switch",
         ScreenMode::high,
         [](Surface& s) {
             s.fill_box(0, 0, 100, 100, 4);
             s.set_mode(ScreenMode::low);
             s.fill_box(5, 5, 50, 20, 200);
         },
         {}},
        {"pixel drawn by reading another",
         ScreenMode::low,
         [](Surface& s) {
             s.fill_box(10, 10, 20, 20, 77);
             for (int x = 10; x <= 20; ++x) s.plot_pixel(x + 50.0f, 10, static_cast<float>(s.read_pixel(x, 15) + 1));
         },
         {}},
        {"horizontal line", ScreenMode::high, [](Surface& s) { s.draw_line(10, 10, 50, 10, line_colour); },
         segment(10, 10, 50, 10), true},
        {"vertical line, ends either way", ScreenMode::low,
         [](Surface& s) { s.draw_line(40, 90, 40, 12, line_colour); }, segment(40, 90, 40, 12), true},
        {"single point line", ScreenMode::high, [](Surface& s) { s.draw_line(10, 10, 10, 10, line_colour); },
         segment(10, 10, 10, 10), true},
        {"steep line between whole pixels", ScreenMode::high,
         [](Surface& s) { s.draw_line(300, 20, 280, 200, line_colour); }, segment(300, 20, 280, 200), true},
        {"shallow line between whole pixels", ScreenMode::low,
         [](Surface& s) { s.draw_line(5, 100, 300, 60, line_colour); }, segment(5, 100, 300, 60), true},
        {"line between fractions", ScreenMode::high,
         [](Surface& s) { s.draw_line(10.3f, 200.7f, 400.6f, 120.2f, line_colour); },
         segment(10.3, 200.7, 400.6, 120.2)},
        {"line to, from the current point", ScreenMode::high,
         [](Surface& s) {
             s.plot_pixel(20.25f, 30.75f, line_colour);
             s.draw_line_to(220.5f, 90.25f, line_colour);
         },
         segment(20.25, 30.75, 220.5, 90.25)},
        {"line through the world window", ScreenMode::high,
         [](Surface& s) {
             s.set_viewport(100, 100, 300, 200);
             s.set_world_window(-1, -1, 1, 1);
             s.draw_line(-0.9f, 0.5f, 0.7f, -0.3f, line_colour);
         },
         // viewport-left + (x - x1) * (width - 1) / (x2 - x1)
         segment(100 + 0.1 * 100, 100 + 1.5 * 50, 100 + 1.7 * 100, 100 + 0.7 * 50)},
        {"line clipped to the viewport", ScreenMode::high,
         [](Surface& s) {
             s.set_viewport(50, 50, 150, 150);
             s.draw_line(0, 0, 300, 250, line_colour);
         },
         segment(60, 50, 150, 125)},
        {"line from far off the surface", ScreenMode::low,
         [](Surface& s) { s.draw_line(-1e6f, 100, 160, 100.4f, line_colour); }, segment(0, 100.4, 160, 100.4)},
        {"whole circle", ScreenMode::high, [](Surface& s) { s.draw_arc(320.3f, 240.6f, 100, line_colour); },
         [&] {
             std::vector<Point> p;
             add_arc(p, 320.3, 240.6, 100, 0, 2 * pi, 1);
             return p;
         }()},
        {"partial arc through angle 0, with aspect", ScreenMode::high,
         [](Surface& s) { s.draw_arc(200, 200, 60.5f, line_colour, 5.5f, 1.0f, 0.6f); },
         [&] {
             std::vector<Point> p;
             add_arc(p, 200, 200, 60.5, 5.5, 1.0 + 2 * pi, 0.6);
             return p;
         }()},
        {"path", ScreenMode::high,
         [](Surface& s) {
             s.plot_pixel(100.4f, 100.6f, line_colour);
             s.draw_path("R20 F10 BD5 G7 U12");
         },
         [] {
             std::vector<Point> p;
             add_segment(p, 100.4, 100.6, 120.4, 100.6);
             add_segment(p, 120.4, 100.6, 130.4, 110.6);
             add_segment(p, 130.4, 115.6, 123.4, 122.6);
             add_segment(p, 123.4, 122.6, 123.4, 110.6);
             return p;
         }()},
    };
    return ops;
}

// Draws the operation on a surface without a mirror and on one with it, and
// checks that the two surfaces are the same.
struct Drawn {
    Surface plain, mirrored;
};

class HiresOperations : public ::testing::TestWithParam<int> {};

TEST_P(HiresOperations, EveryOperationAgreesWithTheSurfaceAtBlockLevel) {
    const int n_high = GetParam(), n_low = GetParam() + 2;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(std::string(op.name) + " at " + std::to_string(n_high) + "/" + std::to_string(n_low));
        Surface plain, mirrored;
        plain.set_mode(op.mode);
        mirrored.set_mode(op.mode);
        HiresSurface hires(mirrored, n_low, n_high);
        ASSERT_EQ(mirrored.mirror(), &hires);
        op.draw(plain);
        op.draw(mirrored);
        ASSERT_EQ(plain.mode(), mirrored.mode());
        const std::size_t size = static_cast<std::size_t>(plain.width() * plain.height());
        ASSERT_TRUE(std::equal(plain.pixels(), plain.pixels() + size, mirrored.pixels())) << "the surface changed";
        const int n = hires.factor();
        ASSERT_EQ(n, hires.factor_of(plain.mode()));

        if (op.on_line.empty()) {
            EXPECT_EQ(blocks_differ(mirrored, hires), "");
            continue;
        }
        ASSERT_EQ(exact_line_missing(hires, op.on_line), "");
        LineWeight weight;
        ASSERT_EQ(far_from_the_line(mirrored, hires, {0, 0, mirrored.width() - 1, mirrored.height() - 1}, weight), "");
        if (op.exact_weight) {
            EXPECT_EQ(weight.fine, weight.game * n * n);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, HiresOperations, ::testing::Values(2, 3, 4));

// Lines of every direction and length, between whole pixels and between
// fractions, each on a fresh pair of surfaces: where runs of steps begin
// and end, a fault shows as a hole, a stray row or a weight off by a row.
TEST(HiresSurface, RandomLinesKeepTheirWeightAndStayOnTheLine) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> across(-20, 659), down(-20, 499);
    for (int n = 2; n <= 4; ++n) {
        for (int k = 0; k < 80; ++k) {
            const bool whole = k % 2 == 0;
            double x1 = across(random), y1 = down(random);
            // Mostly short lines, as the game draws them; some long, and some
            // long and close to level or upright (long runs of steps).
            const double reach = k % 5 == 0 ? 600 : 12;
            const double reach_x = k % 8 == 3 ? 600 : k % 8 == 7 ? 12 : reach;
            const double reach_y = k % 8 == 7 ? 480 : k % 8 == 3 ? 12 : reach;
            double x2 =
                std::clamp(x1 + std::uniform_real_distribution<double>(-reach_x, reach_x)(random), -20.0, 659.0);
            double y2 =
                std::clamp(y1 + std::uniform_real_distribution<double>(-reach_y, reach_y)(random), -20.0, 499.0);
            if (whole) {
                x1 = std::round(x1), y1 = std::round(y1), x2 = std::round(x2), y2 = std::round(y2);
            }
            SCOPED_TRACE("factor " + std::to_string(n) + ": " + std::to_string(x1) + "," + std::to_string(y1) + " to " +
                         std::to_string(x2) + "," + std::to_string(y2));
            Surface s;
            HiresSurface hires(s, n, n);
            s.draw_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                        line_colour);
            ASSERT_EQ(exact_line_missing(hires, segment(x1, y1, x2, y2)), "");
            // Only around the line: the rest of the picture stays empty (the
            // viewport tests look at that).
            const NearTheLine area{std::max(0, static_cast<int>(std::min(x1, x2)) - 2),
                                   std::max(0, static_cast<int>(std::min(y1, y2)) - 2),
                                   std::min(s.width() - 1, static_cast<int>(std::max(x1, x2)) + 2),
                                   std::min(s.height() - 1, static_cast<int>(std::max(y1, y2)) + 2),
                                   !whole,
                                   true};
            LineWeight weight;
            ASSERT_EQ(far_from_the_line(s, hires, area, weight), "");
            // Between whole pixels and wholly on the surface: N x N fine
            // pixels for every pixel the surface set.
            const bool on_surface =
                std::min({x1, x2, y1, y2}) >= 0 && std::max(x1, x2) <= 639 && std::max(y1, y2) <= 479;
            if (whole && on_surface) {
                EXPECT_EQ(weight.fine, weight.game * n * n);
            }
        }
    }
}

TEST(HiresSurface, DashedLinesFollowTheSurfacesSteps) {
    Surface s;
    HiresSurface hires(s, 8, 3);
    // The combat screen's fade: every second pixel of every column.
    for (int x = 0; x <= 20; x += 2) s.draw_line(static_cast<float>(x), 0, static_cast<float>(x), 40, 9, 0xAAAA);
    s.draw_line(30, 5, 90, 5, 9, 0xF0F0);
    EXPECT_EQ(blocks_differ(s, hires), "");
}

// Lines of every direction across the viewport's edges, at each factor: the
// exact line is drawn up to the edges, and nothing outside the viewport's
// blocks (a stray column there can land on another row of the picture).
TEST(HiresSurface, LinesStayInsideTheViewportsBlocks) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> across(70, 230), down(80, 170);
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE("factor " + std::to_string(n));
        const int left = 100 * n, top = 100 * n, right = 201 * n - 1, bottom = 151 * n - 1;
        Surface s;
        HiresSurface hires(s, n, n);
        s.set_viewport(100, 100, 200, 150);
        for (int k = 0; k < 150; ++k) {
            const double x1 = across(random), y1 = down(random), x2 = across(random), y2 = down(random);
            s.draw_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                        line_colour);
            std::vector<Point> inside;
            for (const Point& p : segment(x1, y1, x2, y2)) {
                const double x = p.x * n + (n - 1) / 2.0, y = p.y * n + (n - 1) / 2.0;
                if (x >= left && x <= right && y >= top && y <= bottom) inside.push_back(p);
            }
            ASSERT_EQ(exact_line_missing(hires, inside), "") << std::to_string(x1) + "," + std::to_string(y1) + " to " +
                                                                    std::to_string(x2) + "," + std::to_string(y2);
        }
        s.draw_arc(150, 125, 80, line_colour);
        long long in_viewport = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) in_viewport += fine_at(hires, x, y) != 0;
        const std::uint8_t* pixels = hires.pixels();
        const auto size = static_cast<std::ptrdiff_t>(hires.width()) * hires.height();
        ASSERT_EQ(size - std::count(pixels, pixels + size, 0), in_viewport) << "fine pixels set outside the viewport";
    }
}

// The fine pixels of a line as its definition gives them, one step at a
// time: along the major axis from the first to the last fine step whose N
// pixels across can reach the viewport, at each step the N pixels whose top
// is the exact line's, counted in 16 bits of fraction, less (N - 1) / 2; of
// a dashed line those whose surface step (the block's, along the surface's
// own major axis) is set in the pattern; all inside the viewport's blocks.
// No spans, no runs, no rows: what the fast drawing must equal.
std::vector<std::pair<long long, long long>> reference_line(const Surface& s, int n, double x1, double y1, double x2,
                                                            double y2, int ax, int ay, int bx, int by,
                                                            std::uint16_t pattern) {
    std::vector<std::pair<long long, long long>> pixels;
    const Surface::PixelBox box = s.viewport();
    const double half = (n - 1) / 2.0;
    double u1 = x1 * n + half, v1 = y1 * n + half, u2 = x2 * n + half, v2 = y2 * n + half;
    const bool x_major = std::fabs(u2 - u1) >= std::fabs(v2 - v1);
    if (!x_major) {
        std::swap(u1, v1);
        std::swap(u2, v2);
    }
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const double slope = u2 == u1 ? 0.0 : (v2 - v1) / (u2 - u1);
    const long long x_lo = 1LL * box.x1 * n, x_hi = 1LL * box.x2 * n + n - 1;
    const long long y_lo = 1LL * box.y1 * n, y_hi = 1LL * box.y2 * n + n - 1;
    const long long u_lo = x_major ? x_lo : y_lo, u_hi = x_major ? x_hi : y_hi;
    const long long v_lo = x_major ? y_lo : x_lo, v_hi = x_major ? y_hi : x_hi;
    const long long first = std::max<long long>(round_even(u1 - half), u_lo);
    const long long last = std::min<long long>(round_even(u2 + half), u_hi);
    const double top_first = v1 + (static_cast<double>(first) - u1) * slope - half;
    const long long start = round_even((top_first + 0.5) * 65536.0), per_step = round_even(slope * 65536.0);
    const bool game_x_major = std::abs(bx - ax) >= std::abs(by - ay);
    const long long game_first = game_x_major ? ax : ay,
                    game_count = game_x_major ? std::abs(bx - ax) : std::abs(by - ay);
    const long long game_sign = (game_x_major ? bx - ax : by - ay) < 0 ? -1 : 1;
    for (long long u = first; u <= last; ++u) {
        const long long top = (start + (u - first) * per_step) >> 16;
        // A step whose pixels cannot reach the viewport is left out.
        if (top + n - 1 < v_lo - n - 1 || top > v_hi + 1) continue;
        for (long long v = top; v < top + n; ++v) {
            const long long x = x_major ? u : v, y = x_major ? v : u;
            if (x < x_lo || x > x_hi || y < y_lo || y > y_hi) continue;
            const long long step = std::clamp(((game_x_major ? x : y) / n - game_first) * game_sign, 0LL, game_count);
            if (pattern == 0xFFFF || ((pattern >> (15 - (step & 15))) & 1)) pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

// The fast drawing of the hi-res lines sets exactly the pixels of their
// definition, at every factor, in every direction, from whole and from
// fractional ends, solid and dashed, inside the viewport and cut by it.
TEST(HiresSurface, LinesAreExactlyTheirStepByStepDefinition) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> fraction(0, 1);
    for (int n = 1; n <= HiresSurface::max_factor_low; ++n) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE("factor " + std::to_string(n) + (cut ? ", cut" : ""));
            Surface s;
            s.set_mode(ScreenMode::low);
            HiresSurface hires(s, n, 1);
            if (cut) s.set_viewport(100, 60, 220, 140);
            const int cx = cut ? 100 : 160, cy = cut ? 60 : 100;
            for (int degrees = 0; degrees < 360; degrees += 5) {
                for (const bool whole : {true, false}) {
                    for (const std::uint16_t pattern :
                         {std::uint16_t{0xFFFF}, std::uint16_t{0xF0F0}, std::uint16_t{0xA5C3}}) {
                        const double angle = degrees * std::numbers::pi / 180;
                        const double length = 10 + 40 * fraction(random);
                        double x1 = cx - length * std::cos(angle) / 2, y1 = cy - length * std::sin(angle) / 2;
                        double x2 = cx + length * std::cos(angle) / 2, y2 = cy + length * std::sin(angle) / 2;
                        if (whole) {
                            x1 = std::round(x1), y1 = std::round(y1), x2 = std::round(x2), y2 = std::round(y2);
                        } else {
                            x1 += fraction(random) - 0.5, y1 += fraction(random) - 0.5;
                        }
                        const int ax = round_even(x1), ay = round_even(y1), bx = round_even(x2), by = round_even(y2);
                        hires.line(x1, y1, x2, y2, ax, ay, bx, by, line_colour, pattern);
                        const auto expected = reference_line(s, n, x1, y1, x2, y2, ax, ay, bx, by, pattern);
                        // The line's area of the picture, set exactly where expected.
                        const int left = std::max(0, static_cast<int>(std::min(x1, x2)) - 2) * n;
                        const int top = std::max(0, static_cast<int>(std::min(y1, y2)) - 2) * n;
                        const int right = std::min(319, static_cast<int>(std::max(x1, x2)) + 2) * n + n - 1;
                        const int bottom = std::min(199, static_cast<int>(std::max(y1, y2)) + 2) * n + n - 1;
                        std::vector<std::pair<long long, long long>> drawn;
                        for (int y = top; y <= bottom; ++y)
                            for (int x = left; x <= right; ++x)
                                if (fine_at(hires, x, y) == line_colour) drawn.emplace_back(x, y);
                        std::vector<std::pair<long long, long long>> sorted = expected;
                        std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) {
                            return a.second != b.second ? a.second < b.second : a.first < b.first;
                        });
                        ASSERT_EQ(drawn, sorted)
                            << x1 << "," << y1 << " to " << x2 << "," << y2 << " pattern " << pattern;
                        // Cleared for the next line, from the surface's own empty pixels.
                        hires.blocks_from_surface(0, 0, 319, 199);
                    }
                }
            }
        }
    }
}

TEST(HiresSurface, PasteKeepsTheFineDetailOfTheCopy) {
    Surface s;
    HiresSurface hires(s, 8, 3);
    s.fill_box(0, 0, 639, 479, 1);
    s.draw_line(10.2f, 10.7f, 40.6f, 25.1f, line_colour);
    const PixelBlock block = s.copy_block(5, 5, 45, 30);
    s.paste_block(200, 100, block);
    s.paste_block(200, 300, block, PasteMode::inverted);
    int differences = 0;
    for (int y = 15; y < 93; ++y) {
        for (int x = 15; x < 138; ++x) {
            const std::uint8_t source = fine_at(hires, x, y);
            differences += fine_at(hires, x + 585, y + 285) != source;
            differences += fine_at(hires, x + 585, y + 885) != ((source ^ 15) & 15);
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(HiresSurface, NewFactorRebuildsFromTheSurfaceInBlocks) {
    Surface s;
    HiresSurface hires(s, 8, 3);
    s.draw_line(10.2f, 10.7f, 400.6f, 250.1f, line_colour);
    const PixelBlock at_three = s.copy_block(0, 0, 100, 100);
    hires.set_factors(6, 2);
    EXPECT_EQ(hires.factor(), 2);
    EXPECT_EQ(hires.width(), 1280);
    EXPECT_EQ(blocks_differ(s, hires), "");
    // A copy taken at the old factor is pasted from the surface's pixels.
    s.paste_block(300, 300, at_three);
    EXPECT_EQ(blocks_differ(s, hires), "");
    // The other mode takes its own factor.
    s.set_mode(ScreenMode::low);
    EXPECT_EQ(hires.factor(), 6);
    EXPECT_EQ(hires.width(), 1920);
    EXPECT_EQ(hires.height(), 1200);
}

TEST(HiresSurface, FactorsAreHeldToTheirRangeAndTheSurfaceLetsGo) {
    Surface s;
    {
        HiresSurface hires(s, 20, 9);
        EXPECT_EQ(hires.factor_of(ScreenMode::high), HiresSurface::max_factor_high);
        EXPECT_EQ(hires.factor_of(ScreenMode::low), HiresSurface::max_factor_low);
        hires.set_factors(0, -3);
        EXPECT_EQ(hires.factor(), 1);
        // A copy of the surface draws on its own.
        Surface copy = s;
        EXPECT_EQ(copy.mirror(), nullptr);
    }
    EXPECT_EQ(s.mirror(), nullptr);
    s.draw_line(0, 0, 100, 100, 3);  // no mirror left to call
    EXPECT_EQ(s.read_pixel(50, 50), 3);
}

}  // namespace
}  // namespace vx
