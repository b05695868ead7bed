/*
 * Paints a frame on the CPU in a fixed order: palette colours, pointer, overlay, all into a buffer
 * of the picture's own size, which one scaling pass then carries to its place in the output.
 * Pointer and overlay are therefore scaled together with the picture. Buffer, scaler and whole
 * frame are kept between calls, so the black borders are filled again only when the place changes.
 */
#include "window_frame.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "overlay.h"
#include "present.h"
#include "session_record.h"
#include "sharp_bilinear.h"

namespace vx {

namespace {

// The arrow pointer, one character a pixel of the mode: X outline, o fill.
constexpr std::array<const char*, 16> arrow = {
    "X",         "XX",         "XoX",        "XooX",    "XoooX",    "XooooX",   "XoooooX",   "XooooooX",
    "XoooooooX", "XooooooooX", "XoooooXXXX", "XooXooX", "XoX XooX", "XX  XooX", "     XooX", "      XX",
};

// The driver's arrow at the pointer, in pixels of the surface's mode (each
// scale x scale in the picture), into the converted picture.
void draw_pointer(const Surface& surface, PlanePoint pointer, std::uint32_t* pixels, int pitch_pixels, int scale) {
    // The reading's x counts across 640 whatever the mode, so 200 becomes column 100 on a 320-wide
    // surface; its y is used as a row directly.
    const MouseReading at = plane_pointer_reading(pointer.x, pointer.y, 0, surface);
    const int pixel_x = at.x * surface.width() / plane_width;
    const int pixel_y = at.y;
    for (std::size_t row = 0; row < arrow.size(); ++row) {
        const int y = pixel_y + static_cast<int>(row);
        if (y >= surface.height()) break;
        for (int column = 0; arrow[row][column] != '\0'; ++column) {
            const int x = pixel_x + column;
            const char c = arrow[row][column];
            // Blanks let the picture show through; columns past the right edge are dropped, or
            // they would run into the next row.
            if (c == ' ' || x >= surface.width()) continue;
            for (int fy = y * scale; fy < (y + 1) * scale; ++fy)
                for (int fx = x * scale; fx < (x + 1) * scale; ++fx)
                    pixels[static_cast<std::ptrdiff_t>(fy) * pitch_pixels + fx] = c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
}

}  // namespace

void paint_picture(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
                   const std::vector<std::string>& overlay, std::uint32_t* pixels, int pitch_pixels) {
    convert_frame(picture, pixels, pitch_pixels);
    // Taken from the widths alone, so the picture must be the same whole multiple of the surface
    // in height.
    const int scale = picture.width / surface.width();
    if (pointer) draw_pointer(surface, *pointer, pixels, pitch_pixels, scale);
    if (!overlay.empty()) draw_overlay(surface, overlay, pixels, pitch_pixels, scale, palette_argb(surface));
}

// Defined here, where SharpBilinear is a complete type, as the unique_ptr needs to destroy it.
PlacePainter::PlacePainter() = default;
PlacePainter::~PlacePainter() = default;

void PlacePainter::draw(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
                        const std::vector<std::string>& overlay, const PictureLayout& layout, std::uint32_t* out,
                        int out_pitch) {
    picture_argb_.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    paint_picture(surface, picture, pointer, overlay, picture_argb_.data(), picture.width);
    if (!sharp_ || !sharp_->made_for(picture.width, picture.height, layout))
        sharp_ = std::make_unique<SharpBilinear>(picture.width, picture.height, layout);
    sharp_->scale(picture_argb_.data(), picture.width, out, out_pitch);
}

WindowFrame::WindowFrame(int width, int height)
    : width_(width), height_(height), frame_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

const std::vector<std::uint32_t>& WindowFrame::draw(const Surface& surface, std::optional<PlanePoint> pointer) {
    const IndexedPicture picture = shown_picture(surface);
    const PictureLayout layout = picture_layout(width_, height_, picture.width, picture.height, false);
    // Empty before the first call, so that one fills too. Without the fill, pixels of the old
    // place would stay visible beside the new one.
    if (place_ != layout.dest) {
        std::fill(frame_.begin(), frame_.end(), 0xFF000000u);
        place_ = layout.dest;
    }
    // In an 800 x 700 frame the place is 800 x 600 at y 50, so it starts at pixel 50 * 800 =
    // 40000.
    std::uint32_t* place = frame_.data() + static_cast<std::ptrdiff_t>(layout.dest.y) * width_ + layout.dest.x;
    painter_.draw(surface, picture, pointer, {}, layout, place, width_);
    return frame_;
}

}  // namespace vx
