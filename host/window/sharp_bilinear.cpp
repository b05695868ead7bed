#include "sharp_bilinear.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// Two spread rows blended into a place row, byte by byte, each channel
// truncated (the compiler does many at a time).
void blend_rows(const std::uint32_t* upper, const std::uint32_t* lower, int weight, std::uint32_t* out, int width) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
    const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
    auto* to = reinterpret_cast<std::uint8_t*>(out);
    const unsigned keep = static_cast<unsigned>(SharpBilinear::full_weight - weight);
    const unsigned take = static_cast<unsigned>(weight);
    const int bytes = 4 * width;
    for (int i = 0; i < bytes; ++i) to[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take) >> 7);
}

}  // namespace

// The linear step's positions in 16.16 fixed point and its 7-bit weights,
// as the renderer's own linear scale works them out, so that the one pass
// and the two steps agree: place pixel i samples the prescaled picture at
// its centre, (i + 0.5) x step - 0.5, held to the first and last pixels at
// the edges; a prescaled pixel p is picture pixel p / prescale.
std::vector<SharpBilinear::Tap> SharpBilinear::axis_taps(int source, int prescale, int dest) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(dest, 0)));
    const std::int64_t prescaled = std::int64_t{source} * prescale;
    if (dest <= 0 || prescaled <= 0) return taps;
    const std::int64_t one = 1 << 16, half = one / 2;
    const std::int64_t step = (prescaled << 16) / dest;
    const std::int64_t start = ((step * half + half) >> 16) - half;
    for (int i = 0; i < dest; ++i) {
        const std::int64_t at = start + i * step;
        Tap& tap = taps[static_cast<std::size_t>(i)];
        if (at < 0) continue;  // before the first pixel's centre: the first alone
        const std::int64_t index = at >> 16;
        if (index > prescaled - 2) {
            tap.first = static_cast<int>((prescaled - 1) / prescale);
            continue;
        }
        tap.first = static_cast<int>(index / prescale);
        const int weight = static_cast<int>((at >> 9) & (full_weight - 1));
        // Both prescaled pixels of one picture pixel: that pixel alone.
        if ((index + 1) / prescale != tap.first) tap.weight = weight;
    }
    return taps;
}

SharpBilinear::SharpBilinear(int source_width, int source_height, const PictureLayout& layout)
    : source_width_(source_width), source_height_(source_height), layout_(layout) {
    // A picture pixel and the next meet in at most one place column: its
    // weight is that pair's, for every channel of the pixel.
    const std::vector<Tap> columns = axis_taps(source_width, layout.prescale_x, layout.dest.w);
    pair_weights_.assign(4 * static_cast<std::size_t>(source_width), 0);
    column_from_.reserve(columns.size());
    for (const Tap& tap : columns) {
        if (tap.weight == 0) {
            column_from_.push_back(tap.first);
            continue;
        }
        column_from_.push_back(source_width + tap.first);
        std::fill_n(pair_weights_.begin() + 4 * tap.first, 4, static_cast<std::uint8_t>(tap.weight));
    }
    pixels_and_pairs_.resize(2 * static_cast<std::size_t>(source_width));
    rows_ = axis_taps(source_height, layout.prescale_y, layout.dest.h);
    for (std::vector<std::uint32_t>& row : spread_rows_) row.resize(columns.size());
}

bool SharpBilinear::made_for(int source_width, int source_height, const PictureLayout& layout) const {
    return source_width == source_width_ && source_height == source_height_ && layout.dest == layout_.dest &&
           layout.prescale_x == layout_.prescale_x && layout.prescale_y == layout_.prescale_y;
}

const std::uint32_t* SharpBilinear::spread(const std::uint32_t* source, int source_pitch, int row,
                                           std::uint32_t* into) {
    for (const Spread& done : spread_)
        if (done.row == row) {
            if (into) std::memcpy(into, done.pixels, column_from_.size() * 4);
            return done.pixels;
        }
    // The rows come in order, so the older row of the two is not needed again.
    Spread& kept = spread_[spread_[0].row <= spread_[1].row ? 0 : 1];
    const int slot = static_cast<int>(&kept - spread_);
    kept = {row, into ? into : spread_rows_[slot].data()};
    // The row's pixels, then each pixel blended with the next by their pair's
    // weight (the last has no next and no weight); the place's columns are
    // then each one of these.
    const std::uint32_t* from = source + static_cast<std::ptrdiff_t>(row) * source_pitch;
    std::uint32_t* pixels = pixels_and_pairs_.data();
    std::memcpy(pixels, from, static_cast<std::size_t>(source_width_) * 4);
    const auto* a = reinterpret_cast<const std::uint8_t*>(from);
    const std::uint8_t* weight = pair_weights_.data();
    auto* pair = reinterpret_cast<std::uint8_t*>(pixels + source_width_);
    const int bytes = 4 * (source_width_ - 1);
    for (int i = 0; i < bytes; ++i)
        pair[i] = static_cast<std::uint8_t>((a[i] * (full_weight - weight[i]) + a[i + 4] * weight[i]) >> 7);
    pixels[2 * source_width_ - 1] = from[source_width_ - 1];
    std::uint32_t* to = kept.pixels;
    const int* column = column_from_.data();
    const std::size_t width = column_from_.size();
    for (std::size_t x = 0; x < width; ++x) to[x] = pixels[column[x]];
    return to;
}

// A row of one picture row is spread straight into the place (and copied
// from there where the next place row is the same); a row that blends two
// blends their spread rows.
void SharpBilinear::scale(const std::uint32_t* source, int source_pitch, std::uint32_t* out, int out_pitch) {
    // The cache holds the rows of the last picture only.
    spread_[0] = spread_[1] = {};
    const int width = static_cast<int>(column_from_.size());
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        const Tap& tap = rows_[y];
        std::uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
        if (tap.weight == 0) {
            spread(source, source_pitch, tap.first, to);
            continue;
        }
        const std::uint32_t* upper = spread(source, source_pitch, tap.first, nullptr);
        blend_rows(upper, spread(source, source_pitch, tap.first + 1, nullptr), tap.weight, to, width);
    }
}

}  // namespace vx
