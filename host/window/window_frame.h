#pragma once
// The window's picture as the CPU draws it: the picture through its palette
// with the driver's pointer and the window's overlay on top, then scaled to
// its 4:3 place in one pass (sharp_bilinear.h). The window draws its frames
// so where the CPU scales, and a video export draws every frame so, into a
// whole frame of the output's size. Free of SDL.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"
#include "surface.h"
#include "window_picture.h"

namespace vx {

class SharpBilinear;

// The picture through the palette into ARGB8888 pixels of its size, rows
// pitch_pixels apart, with the driver's pointer and the overlay's lines on
// top (the surface itself is left alone).
void paint_picture(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
                   const std::vector<std::string>& overlay, std::uint32_t* pixels, int pitch_pixels);

// The one pass: a picture painted and scaled to its place, with the weights
// kept for as long as the picture's size and layout stay.
class PlacePainter {
public:
    PlacePainter();
    ~PlacePainter();
    PlacePainter(const PlacePainter&) = delete;
    PlacePainter& operator=(const PlacePainter&) = delete;

    // Writes the layout.dest.w x layout.dest.h pixels of the place into
    // `out` (the place's top left), rows out_pitch pixels apart.
    void draw(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
              const std::vector<std::string>& overlay, const PictureLayout& layout, std::uint32_t* out, int out_pitch);

private:
    std::vector<std::uint32_t> picture_argb_;
    std::unique_ptr<SharpBilinear> sharp_;
};

// Whole frames of width x height, as the window of that size shows the
// picture (by default, not at whole multiples only): the place drawn by the
// one pass, black around it.
class WindowFrame {
public:
    WindowFrame(int width, int height);

    // The frame of the surface's shown picture with the pointer, rows
    // width() pixels apart; valid until the next call.
    const std::vector<std::uint32_t>& draw(const Surface& surface, std::optional<PlanePoint> pointer);
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::vector<std::uint32_t> frame_;
    // The place whose borders the frame holds black.
    std::optional<Rect> place_;
    PlacePainter painter_;
};

}  // namespace vx
