#include "surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "fill_run.h"
#include "font.h"
#include "number_text.h"
#include "rounding.h"

namespace vx {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;

// Most segments one arc is drawn with; enough for a smooth outline far
// beyond any radius that fits on the surface.
constexpr int max_arc_steps = 1 << 16;

// Largest count of one path command, so that moves never overflow.
constexpr long long max_path_count = round_limit;

// Lines shorter than this many steps find their minor offsets in fixed
// point (see line_pixels).
constexpr long long exact_steps = 1 << 15;

long long clamp_coordinate(long long v) { return std::clamp<long long>(v, -round_limit, round_limit); }

// The whole screen moves up one text row; the last row comes in blank.
void scroll_up(std::vector<std::uint8_t>& pixels, int width, int cell_height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(cell_height);
    std::memmove(pixels.data(), pixels.data() + row_bytes, pixels.size() - row_bytes);
    std::memset(pixels.data() + pixels.size() - row_bytes, 0, row_bytes);
}

}  // namespace

Surface::Surface() { set_mode(mode_); }

void Surface::set_mode(ScreenMode mode) {
    ++changes_;
    mode_ = mode;
    width_ = mode == ScreenMode::low ? 320 : 640;
    height_ = mode == ScreenMode::low ? 200 : 480;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    palette_ = default_palette(mode);
    current_x_ = 0;
    current_y_ = 0;
    current_colour_ = 15;
    cursor_row_ = 1;
    cursor_column_ = 1;
    world_ = false;
    world_x1_ = 0;
    world_y1_ = 0;
    world_x2_ = 1;
    world_y2_ = 1;
    reset_viewport();
    if (mirror_.to) mirror_.to->mode_changed();
}

// --- coordinates and colours

double Surface::map_x(double x) const {
    if (!world_) return x;
    const double range = static_cast<double>(world_x2_) - world_x1_;
    if (range == 0) return view_x1_;
    return view_x1_ + (x - world_x1_) * (view_x2_ - view_x1_) / range;
}

double Surface::map_y(double y) const {
    if (!world_) return y;
    const double range = static_cast<double>(world_y2_) - world_y1_;
    if (range == 0) return view_y1_;
    return view_y1_ + (y - world_y1_) * (view_y2_ - view_y1_) / range;
}

Surface::Point Surface::to_pixel(float x, float y) const { return {round_even(map_x(x)), round_even(map_y(y))}; }

// The adapter keeps only the bits of its colour count.
int Surface::to_colour(float colour) const { return round_even(colour) & (colour_count() - 1); }

void Surface::put(int x, int y, int colour) {
    if (x < view_x1_ || x > view_x2_ || y < view_y1_ || y > view_y2_) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(colour);
}

void Surface::span(int x1, int x2, int y, int colour) {
    if (y < view_y1_ || y > view_y2_) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, view_x1_);
    x2 = std::min(x2, view_x2_);
    if (x1 > x2) return;
    const int count = x2 - x1 + 1;
    fill_run(&pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x1)],
             static_cast<std::uint8_t>(colour), static_cast<std::size_t>(count));
}

void Surface::column(int x, int y1, int y2, int colour) {
    if (x < view_x1_ || x > view_x2_) return;
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, view_y1_);
    y2 = std::min(y2, view_y2_);
    std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(x);
    for (int y = y1; y <= y2; ++y)
        p[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)] = static_cast<std::uint8_t>(colour);
}

// Bresenham line from (x1, y1) to (x2, y2), both ends included. Step i along
// the major axis has the minor offset floor(i * m / n + 1/2). Only the steps
// inside the viewport are walked: the first and last are found from the
// major axis directly and from the (monotonic) minor offset by bisection, so
// a line of any length costs only its visible pixels (a line with both ends
// in the viewport needs no search). The dash pattern counts from the first
// end point whatever is clipped.
void Surface::line_pixels(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern) {
    // Both ends in the viewport (which is then not empty): the common case.
    const bool inside = x1 >= view_x1_ && x1 <= view_x2_ && x2 >= view_x1_ && x2 <= view_x2_ && y1 >= view_y1_ &&
                        y1 <= view_y2_ && y2 >= view_y1_ && y2 <= view_y2_;
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const long long a0 = x_major ? x1 : y1, b0 = x_major ? y1 : x1;
    const long long da = x_major ? dx : dy, db = x_major ? dy : dx;
    const long long sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
    const long long n = std::llabs(da), m = std::llabs(db);

    auto minor = [&](long long i) { return n == 0 ? 0 : (2 * i * m + n) / (2 * n); };

    long long lo = 0, hi = n;
    if (!inside) {
        if (view_x1_ > view_x2_ || view_y1_ > view_y2_) return;
        const long long amin = x_major ? view_x1_ : view_y1_, amax = x_major ? view_x2_ : view_y2_;
        const long long bmin = x_major ? view_y1_ : view_x1_, bmax = x_major ? view_y2_ : view_x2_;
        if (sa > 0) {
            lo = std::max(lo, amin - a0);
            hi = std::min(hi, amax - a0);
        } else {
            lo = std::max(lo, a0 - amax);
            hi = std::min(hi, a0 - amin);
        }
        if (lo > hi) return;
        const long long klo = sb > 0 ? bmin - b0 : b0 - bmax;
        const long long khi = sb > 0 ? bmax - b0 : b0 - bmin;
        {  // first step with minor >= klo
            long long a = lo, b = hi + 1;
            while (a < b) {
                const long long mid = a + (b - a) / 2;
                if (minor(mid) >= klo) b = mid;
                else a = mid + 1;
            }
            lo = a;
        }
        {  // first step with minor > khi, the one after the last visible
            long long a = lo, b = hi + 1;
            while (a < b) {
                const long long mid = a + (b - a) / 2;
                if (minor(mid) > khi) b = mid;
                else a = mid + 1;
            }
            hi = a - 1;
        }
        if (lo > hi) return;
    }

    const auto c = static_cast<std::uint8_t>(colour);
    const long long a = a0 + sa * lo;
    if (x_major && m == 0 && pattern == 0xFFFF) {  // a horizontal run
        span(static_cast<int>(a), static_cast<int>(a + sa * (hi - lo)), static_cast<int>(b0), colour);
        return;
    }
    const long long stride_a = x_major ? sa : sa * width_;
    const long long stride_b = x_major ? sb * width_ : sb;
    // A line that starts in the viewport needs no division: its first step
    // has minor offset 0 and remainder n.
    const long long b = lo == 0 ? b0 : b0 + sb * minor(lo);
    const long long px = x_major ? a : b, py = x_major ? b : a;
    std::uint8_t* p = pixels_.data() + py * width_ + px;
    const long long two_n = 2 * n;
    long long r = lo == 0 ? n : (2 * lo * m + n) % two_n;
    if (pattern == 0xFFFF && x_major && 2 * m <= n) {
        // A flat line is a few runs along rows, each filled at once. The run
        // of minor offset j ends at step floor((n * (2j + 1) - 1) / (2m));
        // from one run to the next that numerator grows by 2n.
        const long long j = lo == 0 ? 0 : minor(lo);
        const long long d = 2 * m;
        const long long numerator = n * (2 * j + 1) - 1;
        long long end = numerator / d, rest = numerator % d;
        const long long whole = two_n / d, part = two_n % d;
        long long i = lo;
        auto next_run = [&](long long count) {
            p += sa * count + stride_b;
            i += count;
            end += whole;
            rest += part;
            if (rest >= d) {
                rest -= d;
                ++end;
            }
        };
        // The run from step i, as far as it goes; whether it was the last.
        auto cut_run = [&] {
            const long long last = std::min(end, hi), count = last - i + 1;
            fill_run(sa > 0 ? p : p - (count - 1), c, static_cast<std::size_t>(count));
            if (last == hi) return true;
            next_run(count);
            return false;
        };
        // The first run may start at the viewport and the last stop at it,
        // or at the line's ends; those between are `whole` or whole + 1
        // steps long.
        if (cut_run()) return;
        with_end_store_size(whole, [&](auto size) {
            const std::uint64_t pattern = every_byte(c);
            while (end < hi) {
                const long long count = end - i + 1;
                std::uint8_t* const left = sa > 0 ? p : p - (count - 1);
                store_pattern(left, pattern, size);
                store_pattern(left + count - size, pattern, size);
                next_run(count);
            }
        });
        while (!cut_run()) {}
        return;
    }
    // Sets step i's pixel: every step, or the steps the dash pattern sets.
    auto each_step = [&](auto walk) {
        if (pattern == 0xFFFF) {
            walk([&](long long, std::uint8_t* at) { *at = c; });
        } else {
            walk([&](long long i, std::uint8_t* at) {
                if ((pattern >> (15 - (i & 15))) & 1) *at = c;
            });
        }
    };
    if (n > 0 && n < exact_steps) {
        // Step i is r / 2n + (i - lo) m / n past its first minor offset, in
        // 32 bits of fraction: the sum falls short of the exact value by less
        // than n + 1 units, the added 2^15 lifts it above, and a value that
        // is no whole number lies at least 2^31 / n > 2^16 units below the
        // next one, so the whole part is exact. No branch on the minor step.
        const auto un = static_cast<unsigned long long>(n);
        const unsigned long long per_step = (static_cast<unsigned long long>(m) << 32) / un;
        // (A line that starts in the viewport starts half-way: r = n.)
        const unsigned long long position =
            (lo == 0 ? 1ULL << 31 : (static_cast<unsigned long long>(r) << 31) / un) + exact_steps;
        std::uint8_t* const first = p;
        if (!x_major) {
            // Upright: the row's offset (a whole number) and the position
            // across in one sum. Going left, the position is counted from the
            // far end of its unit, so that the sum still rounds down to the
            // pixel.
            const long long per = stride_a * (1LL << 32) + sb * static_cast<long long>(per_step);
            const long long start =
                sb > 0 ? static_cast<long long>(position) : (1LL << 32) - 1 - static_cast<long long>(position);
            each_step([&](auto set) {
                each_step_of(start, per, hi - lo + 1,
                             [&](long long k, long long sum) { set(lo + k, first + (sum >> 32)); });
            });
            return;
        }
        const long long end = (hi - lo + 1) * stride_a;
        each_step([&](auto set) {
            unsigned long long minor_at = position;
            for (long long i = lo, at = 0; at != end; ++i, at += stride_a, minor_at += per_step) {
                set(i, first + (at + static_cast<long long>(minor_at >> 32) * stride_b));
            }
        });
        return;
    }
    each_step([&](auto set) {
        for (long long i = lo;; ++i) {
            set(i, p);
            if (i == hi) break;
            p += stride_a;
            r += 2 * m;
            if (r >= two_n) {
                r -= two_n;
                p += stride_b;
            }
        }
    });
}

// --- drawing

void Surface::clear_surface() {
    ++changes_;
    if (view_x1_ <= view_x2_) {
        for (int y = view_y1_; y <= view_y2_; ++y) span(view_x1_, view_x2_, y, 0);
        if (mirror_.to) mirror_.to->fill_blocks(view_x1_, view_y1_, view_x2_, view_y2_, 0);
    }
    cursor_row_ = 1;
    cursor_column_ = 1;
}

void Surface::draw_line(float x1, float y1, float x2, float y2, float colour, std::uint16_t pattern) {
    ++changes_;
    current_colour_ = to_colour(colour);
    // The exact ends, for the pixels and for the mirror.
    const double u1 = map_x(x1), v1 = map_y(y1), u2 = map_x(x2), v2 = map_y(y2);
    const Point a{round_even(u1), round_even(v1)}, b{round_even(u2), round_even(v2)};
    line_pixels(a.x, a.y, b.x, b.y, current_colour_, pattern);
    if (mirror_.to) mirror_.to->line(u1, v1, u2, v2, a.x, a.y, b.x, b.y, current_colour_, pattern);
    current_x_ = x2;
    current_y_ = y2;
}

void Surface::draw_line_to(float x2, float y2, float colour) { draw_line(current_x_, current_y_, x2, y2, colour); }

void Surface::draw_box(float x1, float y1, float x2, float y2, float colour) {
    ++changes_;
    current_colour_ = to_colour(colour);
    const Point a = to_pixel(x1, y1), b = to_pixel(x2, y2);
    // Four solid lines in one colour: two row spans and two columns.
    span(a.x, b.x, a.y, current_colour_);
    span(a.x, b.x, b.y, current_colour_);
    column(a.x, a.y, b.y, current_colour_);
    column(b.x, a.y, b.y, current_colour_);
    if (mirror_.to) {
        mirror_.to->fill_blocks(a.x, a.y, b.x, a.y, current_colour_);
        mirror_.to->fill_blocks(a.x, b.y, b.x, b.y, current_colour_);
        mirror_.to->fill_blocks(a.x, a.y, a.x, b.y, current_colour_);
        mirror_.to->fill_blocks(b.x, a.y, b.x, b.y, current_colour_);
    }
    current_x_ = x2;
    current_y_ = y2;
}

void Surface::fill_box(float x1, float y1, float x2, float y2, float colour) {
    ++changes_;
    current_colour_ = to_colour(colour);
    const Point a = to_pixel(x1, y1), b = to_pixel(x2, y2);
    // Clipped once; then every row is one run.
    const int top = std::max(std::min(a.y, b.y), view_y1_);
    const int bottom = std::min(std::max(a.y, b.y), view_y2_);
    const int left = std::max(std::min(a.x, b.x), view_x1_);
    const int right = std::min(std::max(a.x, b.x), view_x2_);
    if (left <= right && top <= bottom) {
        const auto c = static_cast<std::uint8_t>(current_colour_);
        const int width = right - left + 1;
        const auto count = static_cast<std::size_t>(width);
        std::uint8_t* p = pixels_.data() + static_cast<std::ptrdiff_t>(top) * width_ + left;
        for (int y = top; y <= bottom; ++y, p += width_) fill_run(p, c, count);
        if (mirror_.to) mirror_.to->fill_blocks(left, top, right, bottom, current_colour_);
    }
    current_x_ = x2;
    current_y_ = y2;
}

void Surface::plot_pixel(float x, float y, float colour) {
    ++changes_;
    current_colour_ = to_colour(colour);
    const Point p = to_pixel(x, y);
    put(p.x, p.y, current_colour_);
    if (mirror_.to) mirror_.to->fill_blocks(p.x, p.y, p.x, p.y, current_colour_);
    current_x_ = x;
    current_y_ = y;
}

int Surface::read_pixel(float x, float y) const {
    const Point p = to_pixel(x, y);
    if (p.x < 0 || p.x >= width_ || p.y < 0 || p.y >= height_) return -1;
    return pixels_[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(p.x)];
}

void Surface::draw_arc(float cx, float cy, float radius, float colour) {
    ++changes_;
    draw_arc(cx, cy, radius, colour, 0.0f, static_cast<float>(two_pi), 1.0f);
}

// The outline is a chain of lines between points about one pixel apart
// along the arc, so it has no gaps at any radius. The radius is measured in
// horizontal units; the aspect applies on the surface.
void Surface::draw_arc(float cx, float cy, float radius, float colour, float start, float end, float aspect) {
    ++changes_;
    current_colour_ = to_colour(colour);
    current_x_ = cx;
    current_y_ = cy;
    if (std::isnan(radius) || std::isnan(start) || std::isnan(end) || std::isnan(aspect)) return;
    if (std::isinf(start) || std::isinf(end)) return;
    double from = start, to = end;
    if (to < from) to += two_pi;
    const double sweep = std::min(to - from, two_pi);
    const double pcx = map_x(cx), pcy = map_y(cy);
    double rx = std::fabs(static_cast<double>(radius));
    if (world_) rx = std::fabs(map_x(static_cast<double>(world_x1_) + rx) - map_x(world_x1_));
    if (std::isnan(rx)) return;
    rx = std::min(rx, static_cast<double>(round_limit));
    double ry = rx * std::fabs(static_cast<double>(aspect));
    if (std::isnan(ry)) return;
    ry = std::min(ry, static_cast<double>(round_limit));
    const double length = sweep * std::max(rx, ry);
    const int steps = length >= max_arc_steps ? max_arc_steps : static_cast<int>(std::max(1.0, std::ceil(length)));
    // The direction turns step by step by a fixed rotation; the last point
    // is taken at the end angle itself.
    const double turn_cos = std::cos(sweep / steps), turn_sin = std::sin(sweep / steps);
    double c = std::cos(from), s = std::sin(from);
    Point previous{round_even(pcx + rx * c), round_even(pcy - ry * s)};
    double exact_x = pcx + rx * c, exact_y = pcy - ry * s;  // the hi-res picture's chain
    for (int j = 1; j <= steps; ++j) {
        if (j == steps) {
            c = std::cos(from + sweep);
            s = std::sin(from + sweep);
        } else {
            const double turned = c * turn_cos - s * turn_sin;
            s = s * turn_cos + c * turn_sin;
            c = turned;
        }
        const Point next{round_even(pcx + rx * c), round_even(pcy - ry * s)};
        if (mirror_.to) {
            const double to_x = pcx + rx * c, to_y = pcy - ry * s;
            mirror_.to->line(exact_x, exact_y, to_x, to_y, previous.x, previous.y, next.x, next.y, current_colour_,
                             0xFFFF);
            exact_x = to_x;
            exact_y = to_y;
        }
        if (next.x == previous.x && next.y == previous.y && j < steps) continue;
        line_pixels(previous.x, previous.y, next.x, next.y, current_colour_, 0xFFFF);
        previous = next;
    }
}

void Surface::draw_path(std::string_view commands) {
    ++changes_;
    const Point start = to_pixel(current_x_, current_y_);
    long long x = start.x, y = start.y;
    // The exact point, for the hi-res picture.
    double exact_x = map_x(current_x_), exact_y = map_y(current_y_);
    std::size_t i = 0;
    while (i < commands.size()) {
        char c = commands[i++];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        bool draw = true;
        if (c == 'B') {
            draw = false;
            while (i < commands.size() && commands[i] == ' ') ++i;
            if (i >= commands.size()) break;
            c = commands[i++];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        int mx = 0, my = 0;
        switch (c) {
        case 'U': my = -1; break;
        case 'D': my = 1; break;
        case 'L': mx = -1; break;
        case 'R': mx = 1; break;
        case 'E':
            mx = 1;
            my = -1;
            break;
        case 'F':
            mx = 1;
            my = 1;
            break;
        case 'G':
            mx = -1;
            my = 1;
            break;
        case 'H':
            mx = -1;
            my = -1;
            break;
        default: continue;  // blanks and anything unknown
        }
        long long count = 0;
        bool digits = false;
        std::size_t after = i;  // blanks may stand between a letter and its count
        while (after < commands.size() && commands[after] == ' ') ++after;
        if (after < commands.size() && commands[after] >= '0' && commands[after] <= '9') i = after;
        while (i < commands.size() && commands[i] >= '0' && commands[i] <= '9') {
            count = std::min(count * 10 + (commands[i] - '0'), max_path_count);
            digits = true;
            ++i;
        }
        if (!digits) count = 1;
        const long long nx = clamp_coordinate(x + mx * count), ny = clamp_coordinate(y + my * count);
        if (draw) {
            line_pixels(static_cast<int>(x), static_cast<int>(y), static_cast<int>(nx), static_cast<int>(ny),
                        current_colour_, 0xFFFF);
        }
        const double to_x = exact_x + static_cast<double>(mx * count), to_y = exact_y + static_cast<double>(my * count);
        if (draw && mirror_.to) {
            mirror_.to->line(exact_x, exact_y, to_x, to_y, static_cast<int>(x), static_cast<int>(y),
                             static_cast<int>(nx), static_cast<int>(ny), current_colour_, 0xFFFF);
        }
        exact_x = to_x;
        exact_y = to_y;
        x = nx;
        y = ny;
    }
    if (!world_) {
        current_x_ = static_cast<float>(x);
        current_y_ = static_cast<float>(y);
        return;
    }
    // Back to world coordinates.
    const double vw = view_x2_ - view_x1_, vh = view_y2_ - view_y1_;
    current_x_ = static_cast<float>(vw == 0 ? world_x1_ : world_x1_ + (x - view_x1_) * (world_x2_ - world_x1_) / vw);
    current_y_ = static_cast<float>(vh == 0 ? world_y1_ : world_y1_ + (y - view_y1_) * (world_y2_ - world_y1_) / vh);
}

// --- palette

void Surface::set_palette_entry(int index, std::int32_t packed) {
    ++changes_;
    if (index < 0 || index >= colour_count()) return;
    // The adapter keeps 6 bits of each component.
    const auto bits = static_cast<std::uint32_t>(packed);
    palette_[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>(bits & 63),
                                                 static_cast<std::uint8_t>((bits >> 8) & 63),
                                                 static_cast<std::uint8_t>((bits >> 16) & 63)};
}

// --- text

void Surface::set_text_cursor(int row, int column) {
    cursor_row_ = std::clamp(row, 1, text_rows());
    cursor_column_ = std::clamp(column, 1, text_columns());
}

void Surface::draw_glyph(int row, int column, unsigned char code) {
    const int h = cell_height();
    const unsigned char* glyph = (mode_ == ScreenMode::low ? font_8x8 : font_8x16) + code * h;
    std::uint8_t* p = pixels_.data() + static_cast<std::size_t>((row - 1) * h) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>((column - 1) * 8);
    for (int r = 0; r < h; ++r, p += width_) {
        for (int bit = 0; bit < 8; ++bit) p[bit] = (glyph[r] >> (7 - bit)) & 1 ? 15 : 0;
    }
    if (mirror_.to) mirror_.to->blocks_from_surface((column - 1) * 8, (row - 1) * h, column * 8 - 1, row * h - 1);
}

void Surface::scroll_text() {
    scroll_up(pixels_, width_, cell_height());
    if (mirror_.to) mirror_.to->scroll_up(cell_height());
}

// Text cells lie on the grid of the whole screen; the viewport and the world
// window do not apply to them.
void Surface::print_text(std::string_view text, bool line_end) {
    ++changes_;
    for (const char ch : text) {
        if (cursor_column_ > text_columns()) {  // wraps to the next row
            cursor_column_ = 1;
            if (cursor_row_ == text_rows()) scroll_text();
            else ++cursor_row_;
        }
        draw_glyph(cursor_row_, cursor_column_, static_cast<unsigned char>(ch));
        ++cursor_column_;
    }
    if (line_end) {
        cursor_column_ = 1;
        if (cursor_row_ == text_rows()) scroll_text();
        else ++cursor_row_;
    }
}

void Surface::print_number(float value, bool line_end) { print_text(number_text(value), line_end); }

// A cell of one colour is a blank. Otherwise the cell's most common colour
// is taken as its background and every other pixel as the character: text
// recoloured after printing, even with a different colour on each pixel row
// (text shading), still reads. The mask of character pixels is compared with
// every glyph; a cell of exactly two colours is also compared with every
// inverted glyph (inverted text). Codes 32..255 are tried before 0..31, so
// among identical glyphs the printable code wins. A cell that matches no
// glyph (a drawing, a pointer over text) reads as a blank.
int Surface::read_text_cell(int row, int column) const {
    if (row < 1 || row > text_rows() || column < 1 || column > text_columns()) return 32;
    const int h = cell_height();
    const std::uint8_t* p = pixels_.data() +
                            static_cast<std::size_t>((row - 1) * h) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>((column - 1) * 8);
    std::array<int, 256> counts{};
    for (int r = 0; r < h; ++r)
        for (int bit = 0; bit < 8; ++bit)
            ++counts[p[static_cast<std::size_t>(r) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(bit)]];
    const auto most = std::max_element(counts.begin(), counts.end());
    if (*most == 8 * h) return 32;
    const auto background = static_cast<std::uint8_t>(most - counts.begin());
    const bool two_colours = std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }) == 2;
    unsigned char mask[16] = {};
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* line = p + static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
        for (int bit = 0; bit < 8; ++bit)
            if (line[bit] != background) mask[r] = static_cast<unsigned char>(mask[r] | (0x80 >> bit));
    }
    const unsigned char* font = mode_ == ScreenMode::low ? font_8x8 : font_8x16;
    for (int n = 0; n < 256; ++n) {
        const int code = (n + 32) & 255;
        const unsigned char* glyph = font + code * h;
        bool plain = true, inverted = two_colours;
        for (int r = 0; r < h && (plain || inverted); ++r) {
            plain = plain && glyph[r] == mask[r];
            inverted = inverted && glyph[r] == static_cast<unsigned char>(~mask[r]);
        }
        if (plain || inverted) return code;
    }
    return 32;
}

// --- blocks

// A block reaches at most one surface size beyond each edge, so that wild
// corners cannot ask for an enormous buffer; pixels off the surface are 0.
PixelBlock Surface::copy_block(float x1, float y1, float x2, float y2) const {
    const Point a = to_pixel(x1, y1), b = to_pixel(x2, y2);
    const int left = std::clamp(std::min(a.x, b.x), -width_, 2 * width_ - 1);
    const int right = std::clamp(std::max(a.x, b.x), -width_, 2 * width_ - 1);
    const int top = std::clamp(std::min(a.y, b.y), -height_, 2 * height_ - 1);
    const int bottom = std::clamp(std::max(a.y, b.y), -height_, 2 * height_ - 1);
    PixelBlock block;
    block.width = right - left + 1;
    block.height = bottom - top + 1;
    block.pixels.assign(static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height), 0);
    for (int y = std::max(top, 0); y <= std::min(bottom, height_ - 1); ++y) {
        const int from = std::max(left, 0), to = std::min(right, width_ - 1);
        if (from > to) break;
        const int count = to - from + 1;
        std::memcpy(
            &block.pixels[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(block.width) +
                          static_cast<std::size_t>(from - left)],
            &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(from)],
            static_cast<std::size_t>(count));
    }
    if (mirror_.to) mirror_.to->copy_into(block, left, top);
    return block;
}

void Surface::paste_block(float x, float y, const PixelBlock& block, PasteMode mode) {
    ++changes_;
    if (block.width <= 0 || block.height <= 0 ||
        block.pixels.size() < static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height)) {
        return;
    }
    const Point at = to_pixel(x, y);
    const int bits = colour_count() - 1;
    const int flip = mode == PasteMode::inverted ? bits : 0;
    const long long top = std::max<long long>(at.y, view_y1_);
    const long long bottom = std::min<long long>(static_cast<long long>(at.y) + block.height - 1, view_y2_);
    const long long left = std::max<long long>(at.x, view_x1_);
    const long long right = std::min<long long>(static_cast<long long>(at.x) + block.width - 1, view_x2_);
    for (long long py = top; py <= bottom; ++py) {
        const std::uint8_t* from =
            &block.pixels[static_cast<std::size_t>(py - at.y) * static_cast<std::size_t>(block.width)];
        std::uint8_t* to = &pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_)];
        for (long long px = left; px <= right; ++px) {
            to[px] = static_cast<std::uint8_t>((from[px - at.x] ^ flip) & bits);
        }
    }
    if (mirror_.to && top <= bottom && left <= right) {
        mirror_.to->paste(block, at.x, at.y, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                          static_cast<int>(bottom), flip, bits);
    }
}

// --- viewport and world window

void Surface::set_viewport(float x1, float y1, float x2, float y2) {
    const int ax = round_even(x1), ay = round_even(y1), bx = round_even(x2), by = round_even(y2);
    // The part on the surface; may be empty, and then nothing is drawn.
    view_x1_ = std::max(std::min(ax, bx), 0);
    view_x2_ = std::min(std::max(ax, bx), width_ - 1);
    view_y1_ = std::max(std::min(ay, by), 0);
    view_y2_ = std::min(std::max(ay, by), height_ - 1);
}

void Surface::reset_viewport() {
    view_x1_ = 0;
    view_y1_ = 0;
    view_x2_ = width_ - 1;
    view_y2_ = height_ - 1;
}

void Surface::set_world_window(float x1, float y1, float x2, float y2) {
    world_ = true;
    world_x1_ = x1;
    world_y1_ = y1;
    world_x2_ = x2;
    world_y2_ = y2;
}

void Surface::reset_world_window() { world_ = false; }

}  // namespace vx
