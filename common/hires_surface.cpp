#include "hires_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "fill_run.h"
#include "rounding.h"

namespace vx {

HiresSurface::HiresSurface(Surface& surface, int factor_low, int factor_high)
    : surface_(surface),
      factor_low_(std::clamp(factor_low, 1, max_factor_low)),
      factor_high_(std::clamp(factor_high, 1, max_factor_high)) {
    surface_.mirror_.to = this;
    n_ = factor_of(surface_.mode());
    resize();
    blocks_from_surface(0, 0, surface_.width() - 1, surface_.height() - 1);
}

HiresSurface::~HiresSurface() {
    if (surface_.mirror_.to == this) surface_.mirror_.to = nullptr;
}

void HiresSurface::set_factors(int factor_low, int factor_high) {
    factor_low_ = std::clamp(factor_low, 1, max_factor_low);
    factor_high_ = std::clamp(factor_high, 1, max_factor_high);
    if (factor_of(surface_.mode()) == n_) return;
    n_ = factor_of(surface_.mode());
    resize();
    blocks_from_surface(0, 0, surface_.width() - 1, surface_.height() - 1);
}

void HiresSurface::resize() {
    width_ = surface_.width() * n_;
    height_ = surface_.height() * n_;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void HiresSurface::mode_changed() {
    n_ = factor_of(surface_.mode());
    resize();
}

void HiresSurface::blocks_from_surface(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, surface_.width() - 1);
    y2 = std::min(y2, surface_.height() - 1);
    if (x1 > x2 || y1 > y2) return;
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t run = static_cast<std::size_t>((x2 - x1 + 1) * n_);
    for (int y = y1; y <= y2; ++y) {
        const std::uint8_t* from = surface_.pixels() + static_cast<std::size_t>(y) * surface_.width();
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y * n_) * w + static_cast<std::size_t>(x1 * n_);
        std::uint8_t* p = row;
        for (int x = x1; x <= x2; ++x, p += n_) std::memset(p, from[x], static_cast<std::size_t>(n_));
        for (int k = 1; k < n_; ++k) std::memcpy(row + k * w, row, run);
    }
}

void HiresSurface::fill_rect(long long x1, long long y1, long long x2, long long y2, std::uint8_t colour) {
    const Surface& s = surface_;
    x1 = std::max<long long>(x1, static_cast<long long>(s.view_x1_) * n_);
    y1 = std::max<long long>(y1, static_cast<long long>(s.view_y1_) * n_);
    x2 = std::min<long long>(x2, static_cast<long long>(s.view_x2_) * n_ + n_ - 1);
    y2 = std::min<long long>(y2, static_cast<long long>(s.view_y2_) * n_ + n_ - 1);
    if (x1 > x2 || y1 > y2) return;
    fill_rows(pixels_.data() + y1 * width_ + x1, width_, y2 - y1 + 1, colour, static_cast<std::size_t>(x2 - x1 + 1));
}

void HiresSurface::fill_blocks(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    fill_rect(static_cast<long long>(x1) * n_, static_cast<long long>(y1) * n_,
              static_cast<long long>(x2) * n_ + n_ - 1, static_cast<long long>(y2) * n_ + n_ - 1,
              static_cast<std::uint8_t>(colour));
}

// The line is walked along its major axis one fine pixel at a time, from
// half a block before its first end to half a block past its last, so that
// a line along whole pixels covers exactly their blocks; at each step the N
// pixels across it centred on the exact line are set. A dashed line is set
// where the surface's own step of the block is set.
void HiresSurface::line(double x1, double y1, double x2, double y2, int ax, int ay, int bx, int by, int colour,
                        std::uint16_t pattern) {
    const Surface& s = surface_;
    if (s.view_x1_ > s.view_x2_ || s.view_y1_ > s.view_y2_) return;
    const int n = n_;
    const double half = (n - 1) / 2.0;
    // Far or undefined coordinates fall back on the surface's end pixels.
    auto fine = [&](double v, int pixel) { return (std::fabs(v) < round_limit ? v : pixel) * n + half; };
    double u1 = fine(x1, ax), v1 = fine(y1, ay), u2 = fine(x2, bx), v2 = fine(y2, by);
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
    const long long x_lo = static_cast<long long>(s.view_x1_) * n,
                    x_hi = static_cast<long long>(s.view_x2_) * n + n - 1;
    const long long y_lo = static_cast<long long>(s.view_y1_) * n,
                    y_hi = static_cast<long long>(s.view_y2_) * n + n - 1;
    const long long u_lo = x_major ? x_lo : y_lo, u_hi = x_major ? x_hi : y_hi;
    const long long v_lo = x_major ? y_lo : x_lo, v_hi = x_major ? y_hi : x_hi;
    const long long first = std::max<long long>(round_even(u1 - half), u_lo);
    const long long last = std::min<long long>(round_even(u2 + half), u_hi);

    const auto c = static_cast<std::uint8_t>(colour);
    const long long w = width_;
    if (first > last) return;
    // The top of the N pixels across the line at step u.
    const double at_first = v1 + (static_cast<double>(first) - u1) * slope - half;
    auto centred = [&](long long u) { return round_even(at_first + static_cast<double>(u - first) * slope); };
    if (pattern != 0xFFFF) {
        // The surface's steps: along its major axis from its first end.
        const bool game_x_major = std::abs(bx - ax) >= std::abs(by - ay);
        const long long g0 = game_x_major ? ax : ay;
        const long long g_count = game_x_major ? std::abs(bx - ax) : std::abs(by - ay);
        const long long g_sign = (game_x_major ? bx - ax : by - ay) < 0 ? -1 : 1;
        auto dash_set = [&](long long px, long long py) {
            const long long step = std::clamp(((game_x_major ? px : py) / n - g0) * g_sign, 0LL, g_count);
            return ((pattern >> (15 - (step & 15))) & 1) != 0;
        };
        for (long long u = first; u <= last; ++u) {
            const long long top = centred(u);
            for (long long v = std::max(top, v_lo); v <= std::min(top + n - 1, v_hi); ++v) {
                const long long x = x_major ? u : v, y = x_major ? v : u;
                if (dash_set(x, y)) pixels_[static_cast<std::size_t>(y * w + x)] = c;
            }
        }
        return;
    }
    // The steps with the same top are one run: on each of the N rows along
    // the line, or N pixels on each row down it. Each run ends where the
    // centre crosses the next half pixel, found directly rather than step
    // by step.
    const long long top_first = centred(first), top_last = centred(last);
    const long long step = top_last > top_first ? 1 : -1;
    // Steps from one half pixel to the next (none when the top never changes).
    const double per_pixel = top_first == top_last ? 0.0 : 1.0 / std::fabs(slope);
    const double first_edge = (static_cast<double>(top_first) + 0.5 * static_cast<double>(step) - at_first) *
                              static_cast<double>(step) * per_pixel;
    // fill(from, to, top) for each run with a step, in turn.
    auto walk = [&](auto fill) {
        long long from = first;
        double edge = first_edge - 0.5;
        for (long long top = top_first; top != top_last && from <= last; top += step, edge += per_pixel) {
            // The last step before the half pixel between top and top + step
            // (at a step exactly on it, either side).
            const long long to = std::min<long long>(first + round_even(edge), last);
            if (to >= from) {
                fill(from, to, top);
                from = to + 1;
            }
        }
        if (from <= last) fill(from, last, top_last);
    };
    // The tops run from top_first to top_last: when both runs are inside the
    // viewport, every one is.
    const bool inside = std::min(top_first, top_last) >= v_lo && std::max(top_first, top_last) + n - 1 <= v_hi;
    std::uint8_t* const p = pixels_.data();
    if (inside && x_major) {
        // The N rows of a run; at the factors of the usual window sizes a
        // number known when compiling, so that its loop unrolls.
        auto along = [&](auto rows) {
            walk([&](long long from, long long to, long long top) {
                fill_rows(p + top * w + from, w, rows, c, static_cast<std::size_t>(to - from + 1));
            });
        };
        if (n == 2) along(std::integral_constant<int, 2>{});
        else if (n == 3) along(std::integral_constant<int, 3>{});
        else if (n == 4) along(std::integral_constant<int, 4>{});
        else along(n);
    } else if (inside) {
        walk([&](long long from, long long to, long long top) {
            fill_rows(p + from * w + top, w, to - from + 1, c, static_cast<std::size_t>(n));
        });
    } else {
        walk([&](long long from, long long to, long long top) {
            const long long low = std::max(top, v_lo), high = std::min(top + n - 1, v_hi);
            if (low > high) return;
            if (x_major) fill_rows(p + low * w + from, w, high - low + 1, c, static_cast<std::size_t>(to - from + 1));
            else fill_rows(p + from * w + low, w, to - from + 1, c, static_cast<std::size_t>(high - low + 1));
        });
    }
}

void HiresSurface::scroll_up(int rows) {
    const std::size_t bytes = static_cast<std::size_t>(rows * n_) * static_cast<std::size_t>(width_);
    std::memmove(pixels_.data(), pixels_.data() + bytes, pixels_.size() - bytes);
    std::memset(pixels_.data() + pixels_.size() - bytes, 0, bytes);
}

void HiresSurface::copy_into(PixelBlock& block, int left, int top) const {
    const int w = block.width * n_, h = block.height * n_;
    block.fine_factor = n_;
    block.fine.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const int x0 = left * n_, y0 = top * n_;
    const int from = std::max(x0, 0), to = std::min(x0 + w - 1, width_ - 1);
    if (from > to) return;
    for (int y = std::max(y0, 0); y <= std::min(y0 + h - 1, height_ - 1); ++y) {
        std::memcpy(
            &block.fine[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(from - x0)],
            &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(from)],
            static_cast<std::size_t>(to - from + 1));
    }
}

void HiresSurface::paste(const PixelBlock& block, int at_x, int at_y, int x1, int y1, int x2, int y2, int flip,
                         int bits) {
    const long long w = static_cast<long long>(block.width) * n_;
    if (block.fine_factor != n_ || block.fine.size() != static_cast<std::size_t>(w * block.height * n_)) {
        blocks_from_surface(x1, y1, x2, y2);
        return;
    }
    const long long ox = static_cast<long long>(at_x) * n_, oy = static_cast<long long>(at_y) * n_;
    for (long long y = static_cast<long long>(y1) * n_; y <= static_cast<long long>(y2) * n_ + n_ - 1; ++y) {
        const std::uint8_t* from = &block.fine[static_cast<std::size_t>((y - oy) * w)];
        std::uint8_t* to = &pixels_[static_cast<std::size_t>(y * width_)];
        for (long long x = static_cast<long long>(x1) * n_; x <= static_cast<long long>(x2) * n_ + n_ - 1; ++x)
            to[x] = static_cast<std::uint8_t>((from[x - ox] ^ flip) & bits);
    }
}

}  // namespace vx
