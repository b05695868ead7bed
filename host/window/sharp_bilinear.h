#pragma once
// The window's picture at its place in one pass, where the place is no
// whole multiple of the picture: the sharp-bilinear picture of a nearest
// scale to whole multiples followed by a linear scale down to the place,
// written straight from the picture. Each window pixel blends at most two
// neighbouring picture pixels on each axis, with the weights those two steps
// give; the weights are worked out once for a layout, and blended in
// integers, so that a pixel is the two steps' own within one level of each
// channel.
#include <cstdint>
#include <vector>

#include "window_picture.h"

namespace vx {

class SharpBilinear {
public:
    // The weights for a picture of source_width x source_height at
    // layout.dest, through the whole multiples layout.prescale_x and
    // layout.prescale_y, which cover the place (as picture_layout gives
    // them): the linear step only shrinks.
    SharpBilinear(int source_width, int source_height, const PictureLayout& layout);

    // Whether these are the weights of that picture size and layout.
    bool made_for(int source_width, int source_height, const PictureLayout& layout) const;

    // Writes the dest.w x dest.h pixels of the place, rows out_pitch pixels
    // apart, from the picture's 0xAARRGGBB pixels, rows source_pitch apart.
    void scale(const std::uint32_t* source, int source_pitch, std::uint32_t* out, int out_pitch);

    // The picture pixel that a place pixel starts from on one axis, and the
    // weight out of `full_weight` of the next picture pixel blended into it
    // (0: that pixel alone).
    static constexpr int full_weight = 128;
    struct Tap {
        int first = 0;
        int weight = 0;
        bool operator==(const Tap&) const = default;
    };
    // The taps of one axis: `source` picture pixels, `prescale` times each,
    // scaled linearly to `dest` pixels.
    static std::vector<Tap> axis_taps(int source, int prescale, int dest);

private:
    // A picture row spread to the place's width, into `into` where given,
    // from the cache of the last two rows spread where it is there (a place
    // row needs at most two neighbouring rows, and the rows are taken in
    // order).
    const std::uint32_t* spread(const std::uint32_t* source, int source_pitch, int row, std::uint32_t* into);

    int source_width_, source_height_;
    PictureLayout layout_;
    // Per place column, where in a row's pixels and pairs it is: a picture
    // pixel (below the picture's width), or a pixel blended with the next.
    std::vector<int> column_from_;
    // Per channel of a picture pixel, the weight of the next pixel in its pair.
    std::vector<std::uint8_t> pair_weights_;
    std::vector<std::uint32_t> pixels_and_pairs_;
    std::vector<Tap> rows_;
    // The last two rows spread, in the place or in a row of their own.
    struct Spread {
        int row = -1;
        std::uint32_t* pixels = nullptr;
    };
    Spread spread_[2];
    std::vector<std::uint32_t> spread_rows_[2];
};

}  // namespace vx
