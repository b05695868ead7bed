#pragma once
// A second picture of the surface at a whole factor N of its resolution in
// each direction. While it is attached, the surface hands it every drawing
// operation with its exact coordinates (after the world window), and it draws
// the same shapes at its own resolution: lines N pixels thick centred on the
// exact line, arcs as chains of such lines, boxes, fills, pixels, text and
// pasted blocks as the N x N blocks of the surface's pixels. Everything that
// reads pixels works on whole blocks, so at block level the two pictures
// always agree; a block holds finer detail only along lines. The surface's
// palette serves both.
#include <cstdint>
#include <vector>

#include "surface.h"

namespace vx {

class HiresSurface final : public SurfaceMirror {
public:
    // Largest factors: 2560 pixels wide in either mode.
    static constexpr int max_factor_high = 4;
    static constexpr int max_factor_low = 8;

    // Attaches to `surface` with the factor of each mode (each clamped to
    // 1..its largest), and starts from the surface's picture in blocks.
    HiresSurface(Surface& surface, int factor_low, int factor_high);
    ~HiresSurface();
    HiresSurface(const HiresSurface&) = delete;
    HiresSurface& operator=(const HiresSurface&) = delete;

    // New factors; when the current mode's factor changes, the picture is
    // rebuilt from the surface in blocks and drawn precisely from then on.
    void set_factors(int factor_low, int factor_high);
    // The factor for a mode.
    int factor_of(ScreenMode mode) const { return mode == ScreenMode::low ? factor_low_ : factor_high_; }

    int factor() const { return n_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    // width() * height() palette indices, row by row.
    const std::uint8_t* pixels() const override { return pixels_.data(); }
    const Surface& surface() const { return surface_; }

    // --- what the surface calls, in its pixel coordinates (world window
    // applied); rectangles are already clipped to its viewport where the
    // surface clips them.
    void mode_changed() override;
    // The surface's pixels of the rectangle, each as its block.
    void blocks_from_surface(int x1, int y1, int x2, int y2) override;
    // Blocks of one colour for the pixels x1..x2 by y1..y2, clipped to the
    // viewport.
    void fill_blocks(int x1, int y1, int x2, int y2, int colour) override;
    // A line from (x1, y1) to (x2, y2). a and b are the end pixels the
    // surface drew between, which the dash pattern's steps count along.
    void line(double x1, double y1, double x2, double y2, int ax, int ay, int bx, int by, int colour,
              std::uint16_t pattern) override;
    // The screen moves up by `rows` pixel rows; the rows below come in as 0.
    void scroll_up(int rows) override;
    // The fine picture of a copied rectangle (left, top as the surface took
    // it), for the paste that puts it back.
    void copy_into(PixelBlock& block, int left, int top) const override;
    // A pasted block: its fine picture where the copy holds one at this
    // factor, else the surface's pixels as blocks. x1..x2, y1..y2 is the part
    // the surface wrote, (at_x, at_y) the block's top-left pixel.
    void paste(const PixelBlock& block, int at_x, int at_y, int x1, int y1, int x2, int y2, int flip,
               int bits) override;

private:
    void resize();
    // Hi-res pixel rectangle, clipped to the viewport's blocks.
    void fill_rect(long long x1, long long y1, long long x2, long long y2, std::uint8_t colour);

    Surface& surface_;
    int factor_low_ = 1, factor_high_ = 1;
    int n_ = 1;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace vx
