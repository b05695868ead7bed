#include "hires_surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "fill_run.h"
#include "rounding.h"

namespace vx {

namespace {

// Positions along a line in fixed point: 16 bits of fraction keep every
// position on the picture (at most 2560 pixels and a margin) within the
// rounding helper's range.
constexpr int fraction_bits = 16;
constexpr long long fixed_one = 1LL << fraction_bits;

// Bytes of room after the picture's last row, for put_span's 16-byte access.
constexpr std::size_t span_room = 16;

// Sets `count` pixels from p to c (pattern: c in every byte). Most rows of a
// line are short spans: of a fixed length on a steep line, set by a fixed
// store; of varying length on a shallow one (3 to 12 pixels near the
// diagonal at N = 3), where up to 16 are two words of 8 bytes loaded and
// stored with the span's bytes replaced, so that the length costs no
// branch. The bytes after the span are stored back as they were: the next
// row's, or the room after the picture.
template <int count>
void put_span(std::uint8_t* p, std::integral_constant<int, count>, std::uint8_t c, std::uint64_t) {
    fill_run(p, c, count);
}

inline void put_span(std::uint8_t* p, long long count, std::uint8_t c, std::uint64_t pattern) {
    if (count > 16) {
        fill_run(p, c, static_cast<std::size_t>(count));
        return;
    }
    // Of 16 bytes in memory the first k, k = 0..16, as two halves.
    static constexpr auto masks = [] {
        std::array<std::uint64_t, 17> m{};
        for (unsigned k = 1; k <= 8; ++k)
            m[k] = std::endian::native == std::endian::little ? ~std::uint64_t{0} >> (64 - 8 * k)
                                                              : ~std::uint64_t{0} << (64 - 8 * k);
        for (unsigned k = 9; k <= 16; ++k) m[k] = ~std::uint64_t{0};
        return m;
    }();
    auto blend = [&](std::uint8_t* at, std::uint64_t mask) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, 8);
        bytes ^= (bytes ^ pattern) & mask;
        std::memcpy(at, &bytes, 8);
    };
    blend(p, masks[static_cast<std::size_t>(count)]);
    blend(p + 8, masks[static_cast<std::size_t>(std::max(count - 8, 0LL))]);
}

// The rows of a steep line, first to last: on row y its N pixels start at
// (at + (y - first) * per_row) >> fraction_bits less the row's offset y *
// width, as at keeps the row's offset and the position across in one sum
// (the offset a whole number).
struct SteepRows {
    long long first, last, at, per_row, width;
};

// As put(y, row, x, count) with row = y * width. The sum grows by per_row >
// 0 a row (a row's offset outweighs any step across), so it counts the rows
// too.
template <class Across, class Put>
void steep_spans(const SteepRows rows, Across across, Put put) {
    each_step_of(rows.at, rows.per_row, rows.last - rows.first + 1, [&](long long k, long long at) {
        const long long y = rows.first + k, row = y * rows.width;
        put(y, row, (at >> fraction_bits) - row, across);
    });
}

// Rows of a steep line whose pixels are all inside the viewport. A call of
// its own (most lines are such lines), so that its loop has the registers
// to itself.
template <class Across>
[[gnu::noinline]] void set_steep_rows(std::uint8_t* pixels, const SteepRows rows, Across across, std::uint8_t c) {
    const std::uint64_t pattern = every_byte(c);
    each_step_of(rows.at, rows.per_row, rows.last - rows.first + 1,
                 [&](long long, long long at) { put_span(pixels + (at >> fraction_bits), across, c, pattern); });
}

// The rows of a shallow line that N whole runs cover: `count` rows from the
// one at `offset` (of its first step), `pitch` apart; the first row's span
// ends before step next_run >> 32 and starts `behind` earlier, both moving
// on by per_run a row (<< 32, as the line counts its runs).
struct WholeRuns {
    long long offset, pitch, next_run, behind, per_run, count;
};

// A row covering N whole runs is N times the run's length long, rounded
// down or up: one of two lengths, so that all the rows of a line are set by
// a store of one size at each end of the span (with_end_store_size), with
// no load and no branch on a row's length.
void set_whole_runs(std::uint8_t* pixels, const WholeRuns& rows, std::uint8_t c) {
    // Each end of the span is kept in one sum with the row's offset (a
    // whole number of units), which grows by the same amount from row to
    // row. (Read once: the stores could be to anything as far as the
    // compiler knows.)
    const long long count = rows.count, behind = rows.behind;
    const long long per_row = rows.pitch * (1LL << 32) + rows.per_run;
    const long long first_from = rows.offset * (1LL << 32) + rows.next_run - behind;
    const long long shorter = behind >> 32;
    const std::uint64_t pattern = every_byte(c);
    const bool done = with_end_store_size(shorter, [&](auto size) {
        // Both ends of a row from the sum at its start.
        const long long to_last = behind - size * (1LL << 32);
        each_step_of(first_from, per_row, count, [&](long long, long long from) {
            store_pattern(pixels + (from >> 32), pattern, size);
            store_pattern(pixels + ((from + to_last) >> 32), pattern, size);
        });
    });
    if (done) return;
    // Rows of 64 pixels and more.
    each_step_of(first_from, per_row, count, [&](long long, long long from) {
        fill_run(pixels + (from >> 32), c, static_cast<std::size_t>(((from + behind) >> 32) - (from >> 32)));
    });
}

// The viewport on the picture, in fine pixels.
struct FineView {
    long long x_lo, x_hi, y_lo, y_hi;
};

// A line on the picture, set up: its steps first..last along its major
// axis, and at step first + k the top of its N pixels across, (start + k *
// per_step) >> fraction_bits, from top_first to top_last.
struct FineLine {
    bool x_major;
    long long first, last, start, per_step, top_first, top_last;
    long long width;  // of the picture

    long long steps() const { return last - first; }
    // A steep line's rows first + from .. first + to.
    SteepRows rows(long long from, long long to) const {
        const long long per_row = width * fixed_one + per_step;
        return {first + from, first + to, first * width * fixed_one + start + from * per_row, per_row, width};
    }
};

// The spans of a shallow line, as put(y, row, x, count) with row = y *
// width. Row i of the line, counted from its first run's side, is covered
// by runs i - N + 1 to i (a run: the steps whose N pixels are the same
// rows), so its span runs from the first step of run i - N + 1 to the step
// before run i + 1. Run j starts at step ceil(d_j / m), d_j one pixel more
// from run to run, counted with 32 bits of fraction: rounded down, the
// steps from run to run and the first start fall short by less than 2^12
// units over a line, the added 2^15 lifts that above exact, and a start
// that is no whole step lies at least 2^16 units below the next one, so
// every start comes out exact.
// `whole` (unless null) sets the rows that N whole runs cover: all but the
// first N and the last N - 1 (given with the first one's y and the step of
// y from row to row).
template <class Across, class Put, class Whole>
void shallow_spans(const FineLine& line, Across across, Put put, Whole whole) {
    const long long top_first = line.top_first, top_last = line.top_last, w = line.width;
    const long long runs = std::abs(top_last - top_first) + 1;
    const bool down = top_last > top_first;
    long long y = down ? top_first : top_first + across - 1, row = y * w;
    const long long row_step = down ? 1 : -1, row_pitch = down ? w : -w;
    // Run i + 1's first step, << 32, and the steps from run to run.
    long long next_run = 0, per_run = 0;
    if (runs > 1) {
        const long long m = std::abs(line.per_step);
        const long long d =
            down ? ((top_first + 1) << fraction_bits) - line.start : line.start - (top_first << fraction_bits) + 1;
        per_run = (fixed_one << 32) / m;
        // ceil(d / m) = floor((d + m - 1) / m), by the same division.
        const auto product = static_cast<unsigned __int128>(d + m - 1) * static_cast<unsigned long long>(per_run);
        next_run = static_cast<long long>(product >> fraction_bits) + (1LL << 15);
    }
    const long long behind = across * per_run, first = line.first, steps = line.steps();
    long long i = 0;
    auto rows_to = [&](long long end) {
        for (; i < end; ++i, next_run += per_run, y += row_step, row += row_pitch) {
            const long long to = i + 1 < runs ? next_run >> 32 : steps + 1;
            const long long from = std::max((next_run - behind) >> 32, 0LL);
            put(y, row, first + from, to - from);
        }
    };
    if constexpr (!std::is_null_pointer_v<Whole>) {
        // Runs 0 and runs - 1 are cut by the line's ends.
        if (runs - 1 > across) {
            rows_to(across);
            const long long count = runs - 1 - across;
            whole(WholeRuns{row + first, row_pitch, next_run, behind, per_run, count}, y, row_step);
            i += count;
            next_run += count * per_run;
            y += count * row_step;
            row += count * row_pitch;
        }
    }
    rows_to(runs + across - 1);
}

// put(y, row, x, count) for the part of each span inside the viewport.
template <class Put>
auto clipped(const FineView& view, Put put) {
    return [&view, put](long long y, long long row, long long x, long long count) {
        const long long from = std::max(x, view.x_lo), to = std::min(x + count - 1, view.x_hi);
        if (y >= view.y_lo && y <= view.y_hi && from <= to) put(y, row, from, to - from + 1);
    };
}

// Sets a span of fine pixels to c.
struct SolidSpan {
    std::uint8_t* pixels;
    std::uint8_t c;
    std::uint64_t pattern;
    template <class Count>
    void operator()(long long, long long row, long long x, Count count) const {
        put_span(pixels + row + x, count, c, pattern);
    }
};

// A solid line whose every span is inside the viewport: most lines.
template <class Across>
void draw_inside(std::uint8_t* pixels, const FineLine& line, Across across, std::uint8_t c) {
    if (!line.x_major) {
        set_steep_rows(pixels, line.rows(0, line.steps()), across, c);
        return;
    }
    shallow_spans(line, across, SolidSpan{pixels, c, every_byte(c)},
                  [&](const WholeRuns& rows, long long, long long) { set_whole_runs(pixels, rows, c); });
}

// A solid line that the viewport cuts.
template <class Across>
[[gnu::noinline]] void draw_cut(std::uint8_t* pixels, const FineLine& line, const FineView& view, Across across,
                                std::uint8_t c) {
    const SolidSpan solid{pixels, c, every_byte(c)};
    if (line.x_major) {
        // A shallow line's steps are all inside the viewport along it, so
        // that only the rows above or below the viewport are left out.
        auto row_inside = [&](long long y) { return y >= view.y_lo && y <= view.y_hi; };
        shallow_spans(
            line, across,
            [&](long long y, long long row, long long x, auto count) {
                if (row_inside(y)) solid(y, row, x, count);
            },
            [&](WholeRuns rows, long long y, long long y_step) {
                long long k = 0, end = rows.count;
                while (k < end && !row_inside(y + k * y_step)) ++k;
                while (end > k && !row_inside(y + (end - 1) * y_step)) --end;
                rows.offset += k * rows.pitch;
                rows.next_run += k * rows.per_run;
                rows.count = end - k;
                if (rows.count > 0) set_whole_runs(pixels, rows, c);
            });
        return;
    }
    // A steep line: the rows whose N pixels are all inside, and the few at
    // either end that the viewport cuts (its tops move one way, so the rows
    // inside are one run of rows).
    const long long steps = line.steps();
    auto inside = [&](long long k) {
        const long long top = (line.start + k * line.per_step) >> fraction_bits;
        return top >= view.x_lo && top + across - 1 <= view.x_hi;
    };
    long long k0 = 0, k1 = steps;
    while (k0 <= steps && !inside(k0)) ++k0;
    while (k1 >= k0 && !inside(k1)) --k1;
    steep_spans(line.rows(0, k0 - 1), across, clipped(view, solid));
    steep_spans(line.rows(k1 + 1, steps), across, clipped(view, solid));
    if (k0 <= k1) set_steep_rows(pixels, line.rows(k0, k1), across, c);
}

// The steps of the surface's own line from (ax, ay) to (bx, by), along its
// major axis from its first end: the dashes of a dashed line.
struct GameSteps {
    bool x_major;
    long long first, count, sign;
    GameSteps(int ax, int ay, int bx, int by)
        : x_major(std::abs(bx - ax) >= std::abs(by - ay)),
          first(x_major ? ax : ay),
          count(x_major ? std::abs(bx - ax) : std::abs(by - ay)),
          sign((x_major ? bx - ax : by - ay) < 0 ? -1 : 1) {}
};

// A dashed line: each fine pixel is set where the surface's step of its
// block is set.
[[gnu::noinline]] void draw_dashed(std::uint8_t* pixels, const FineLine& line, const FineView& view, int n,
                                   const GameSteps& game, std::uint16_t pattern, std::uint8_t c) {
    auto put = clipped(view, [&](long long y, long long row, long long from, long long count) {
        for (long long x = from; x < from + count; ++x) {
            const long long step = std::clamp(((game.x_major ? x : y) / n - game.first) * game.sign, 0LL, game.count);
            if ((pattern >> (15 - (step & 15))) & 1) pixels[row + x] = c;
        }
    });
    if (line.x_major) shallow_spans(line, n, put, nullptr);
    else steep_spans(line.rows(0, line.steps()), n, put);
}

}  // namespace

HiresSurface::HiresSurface(Surface& surface, int factor_low, int factor_high)
    : surface_(surface),
      factor_low_(std::clamp(factor_low, 1, max_factor_low)),
      factor_high_(std::clamp(factor_high, 1, max_factor_high)) {
    surface_.set_mirror(this);
    n_ = factor_of(surface_.mode());
    resize();
    blocks_from_surface(0, 0, surface_.width() - 1, surface_.height() - 1);
}

HiresSurface::~HiresSurface() {
    if (surface_.mirror() == this) surface_.set_mirror(nullptr);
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
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) + span_room, 0);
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
    const int blocks = x2 - x1 + 1;
    const std::size_t run = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(n_);
    for (int y = y1; y <= y2; ++y) {
        const std::uint8_t* from = surface_.pixels() + static_cast<std::size_t>(y) * surface_.width();
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y * n_) * w + static_cast<std::size_t>(x1 * n_);
        std::uint8_t* p = row;
        for (int x = x1; x <= x2; ++x, p += n_) std::memset(p, from[x], static_cast<std::size_t>(n_));
        for (int k = 1; k < n_; ++k) std::memcpy(row + k * w, row, run);
    }
}

void HiresSurface::fill_rect(long long x1, long long y1, long long x2, long long y2, std::uint8_t colour) {
    const Surface::PixelBox view = surface_.viewport();
    x1 = std::max<long long>(x1, static_cast<long long>(view.x1) * n_);
    y1 = std::max<long long>(y1, static_cast<long long>(view.y1) * n_);
    x2 = std::min<long long>(x2, static_cast<long long>(view.x2) * n_ + n_ - 1);
    y2 = std::min<long long>(y2, static_cast<long long>(view.y2) * n_ + n_ - 1);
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
// pixels across it centred on the exact line are set. It is drawn as one
// span on each row it covers: on a steep line a step's N pixels, on a
// shallow one the N runs of steps that cover the row (a run: the steps whose
// N pixels are the same rows). The steps are counted in fixed point, the
// runs' ends exactly in whole numbers, so nothing is rounded row by row. A
// dashed line is set where the surface's own step of the block is set.
void HiresSurface::line(double x1, double y1, double x2, double y2, int ax, int ay, int bx, int by, int colour,
                        std::uint16_t pattern) {
    const Surface::PixelBox box = surface_.viewport();
    if (box.x1 > box.x2 || box.y1 > box.y2) return;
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
    const long long x_lo = static_cast<long long>(box.x1) * n, x_hi = static_cast<long long>(box.x2) * n + n - 1;
    const long long y_lo = static_cast<long long>(box.y1) * n, y_hi = static_cast<long long>(box.y2) * n + n - 1;
    const long long u_lo = x_major ? x_lo : y_lo, u_hi = x_major ? x_hi : y_hi;
    const long long v_lo = x_major ? y_lo : x_lo, v_hi = x_major ? y_hi : x_hi;
    long long first = std::max<long long>(round_even(u1 - half), u_lo);
    long long last = std::min<long long>(round_even(u2 + half), u_hi);
    if (first > last) return;
    // The top of the N pixels across the line at step u.
    auto top_at = [&](long long u) { return v1 + (static_cast<double>(u) - u1) * slope - half; };
    // Only the steps whose N pixels can reach the viewport across the line:
    // the positions of the rest could be anything. Most lines have both
    // ends there.
    const double band_low = static_cast<double>(v_lo - n - 1), band_high = static_cast<double>(v_hi + 1);
    auto in_band = [&](double top) { return top >= band_low && top <= band_high; };
    if (!in_band(top_at(first)) || !in_band(top_at(last))) {
        if (slope == 0) return;
        const double to_low = (band_low - top_at(first)) / slope, to_high = (band_high - top_at(first)) / slope;
        const double from = std::max(0.0, std::ceil(std::min(to_low, to_high)));
        const double to = std::min(static_cast<double>(last - first), std::floor(std::max(to_low, to_high)));
        if (from > to) return;
        last = first + round_even(to);
        first += round_even(from);
    }

    // Step k's N pixels across start at (start + k * per_step) >> fraction_bits.
    const long long start = round_even((top_at(first) + 0.5) * fixed_one);
    const long long per_step = round_even(slope * fixed_one);
    const long long top_first = start >> fraction_bits, top_last = (start + (last - first) * per_step) >> fraction_bits;
    const FineLine line{x_major, first, last, start, per_step, top_first, top_last, width_};
    const FineView view{x_lo, x_hi, y_lo, y_hi};
    const auto c = static_cast<std::uint8_t>(colour);
    std::uint8_t* const p = pixels_.data();
    if (pattern != 0xFFFF) {
        draw_dashed(p, line, view, n, GameSteps(ax, ay, bx, by), pattern, c);
        return;
    }
    // The tops run from top_first to top_last: when both are inside the
    // viewport, every span is. `across` is N, as a number known when
    // compiling at the usual factors, so that the loops keep everything in
    // registers and a steep line's span is a fixed store.
    const bool cut = std::min(top_first, top_last) < v_lo || std::max(top_first, top_last) + n - 1 > v_hi;
    auto draw = [&](auto across) {
        if (cut) draw_cut(p, line, view, across, c);
        else draw_inside(p, line, across, c);
    };
    if (n == 2) {
        draw(std::integral_constant<int, 2>{});
    } else if (n == 3) {
        draw(std::integral_constant<int, 3>{});
    } else if (n == 4) {
        draw(std::integral_constant<int, 4>{});
    } else {
        draw(n);
    }
}

void HiresSurface::scroll_up(int rows) {
    const std::size_t bytes = static_cast<std::size_t>(rows * n_) * static_cast<std::size_t>(width_);
    const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::memmove(pixels_.data(), pixels_.data() + bytes, size - bytes);
    std::memset(pixels_.data() + size - bytes, 0, bytes);
}

void HiresSurface::copy_into(PixelBlock& block, int left, int top) const {
    const int w = block.width * n_, h = block.height * n_;
    block.fine_factor = n_;
    block.fine.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const int x0 = left * n_, y0 = top * n_;
    const int from = std::max(x0, 0), to = std::min(x0 + w - 1, width_ - 1);
    if (from > to) return;
    const int count = to - from + 1;
    for (int y = std::max(y0, 0); y <= std::min(y0 + h - 1, height_ - 1); ++y) {
        std::memcpy(
            &block.fine[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(from - x0)],
            &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(from)],
            static_cast<std::size_t>(count));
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
