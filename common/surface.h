#pragma once
// The drawing surface: a raster of palette indices in one of two modes, with
// its palette, current point, current drawing colour, text cursor, viewport
// and world window. Coordinates and colours arrive as single-precision game
// values and are rounded (halves to even) before use; everything is clipped.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class ScreenMode {
    low,  // 320 x 200, 256 colours, 40 x 25 text cells of 8 x 8
    high,  // 640 x 480, 16 colours, 80 x 30 text cells of 8 x 16
};

// One palette entry, each component 0..63.
struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb6&) const = default;
};

// Packed colour of set_palette_entry: red + 256 * green + 65536 * blue.
constexpr std::int32_t pack_colour(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The power-on palette of a mode (standard VGA tables).
const std::array<Rgb6, 256>& default_palette(ScreenMode mode);

// A rectangle of saved pixels (copy_block / paste_block).
struct PixelBlock {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row
    // The same rectangle in a hi-res picture at fine_factor times the size
    // (empty without one), so that pasting it back keeps its fine detail.
    int fine_factor = 0;
    std::vector<std::uint8_t> fine;
};

// A finer picture that mirrors every drawing operation of a surface (the
// hi-res picture of hires_surface.h). The surface calls it with each
// operation's exact coordinates, in its pixel coordinates with the world
// window applied; rectangles come clipped to the viewport where the surface
// clips them.
class SurfaceMirror {
public:
    virtual void mode_changed() = 0;
    // The surface's pixels of the rectangle, each as its block.
    virtual void blocks_from_surface(int x1, int y1, int x2, int y2) = 0;
    // Blocks of one colour for the pixels x1..x2 by y1..y2.
    virtual void fill_blocks(int x1, int y1, int x2, int y2, int colour) = 0;
    // A line from (x1, y1) to (x2, y2); a and b are the end pixels the
    // surface drew between, which the dash pattern's steps count along.
    virtual void line(double x1, double y1, double x2, double y2, int ax, int ay, int bx, int by, int colour,
                      std::uint16_t pattern) = 0;
    // The screen moves up by `rows` pixel rows.
    virtual void scroll_up(int rows) = 0;
    // The fine picture of a copied rectangle, for the paste that puts it back.
    virtual void copy_into(PixelBlock& block, int left, int top) const = 0;
    // A pasted block: x1..x2, y1..y2 the part the surface wrote, (at_x, at_y)
    // the block's top-left pixel.
    virtual void paste(const PixelBlock& block, int at_x, int at_y, int x1, int y1, int x2, int y2, int flip,
                       int bits) = 0;
    // The finer picture: width() * height() palette indices, row by row,
    // in the surface's palette.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual const std::uint8_t* pixels() const = 0;

protected:
    ~SurfaceMirror() = default;
};

enum class PasteMode {
    replace,  // the saved indices
    inverted,  // each saved index with all bits complemented (255 - i in 256 colours)
};

class Surface {
public:
    static constexpr int max_width = 640;
    static constexpr int max_height = 480;

    Surface();

    // Switches the mode: the surface is cleared, the palette is the mode's
    // default, viewport, world window, current point and text cursor reset.
    void set_mode(ScreenMode mode);
    ScreenMode mode() const { return mode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int colour_count() const { return mode_ == ScreenMode::low ? 256 : 16; }
    int text_rows() const { return mode_ == ScreenMode::low ? 25 : 30; }
    int text_columns() const { return mode_ == ScreenMode::low ? 40 : 80; }
    int cell_height() const { return mode_ == ScreenMode::low ? 8 : 16; }

    // --- drawing (coordinates in pixels, or world coordinates after
    // set_world_window; colours are palette indices)
    void clear_surface();
    // Line with both end points. pattern: 16-bit dash pattern, bit 15 first,
    // repeating along the line (0xFFFF solid; 0xAAAA every second pixel from
    // the first). The current point becomes (x2, y2).
    void draw_line(float x1, float y1, float x2, float y2, float colour, std::uint16_t pattern = 0xFFFF);
    // Line from the current point to (x2, y2).
    void draw_line_to(float x2, float y2, float colour);
    void draw_box(float x1, float y1, float x2, float y2, float colour);
    void fill_box(float x1, float y1, float x2, float y2, float colour);
    void plot_pixel(float x, float y, float colour);
    // Palette index at the pixel, -1 outside the surface.
    int read_pixel(float x, float y) const;
    // Whole circle.
    void draw_arc(float cx, float cy, float radius, float colour);
    // Arc anticlockwise from start to end (radians, 0 = +x, pi/2 = up); when
    // end < start it runs through angle 0. Vertical radius = radius * aspect.
    void draw_arc(float cx, float cy, float radius, float colour, float start, float end, float aspect = 1.0f);
    // Turtle path from the current point in the current drawing colour:
    // U D L R E F G H with optional count, B prefix moves without drawing.
    void draw_path(std::string_view commands);

    // --- palette
    void set_palette_entry(int index, std::int32_t packed);
    void set_palette_rgb(int index, int r, int g, int b) { set_palette_entry(index, pack_colour(r, g, b)); }
    const std::array<Rgb6, 256>& palette() const { return palette_; }

    // --- text (rows and columns from 1)
    void set_text_cursor(int row, int column);
    int text_row() const { return cursor_row_; }
    int text_column() const { return cursor_column_; }
    // Colour 15 on colour 0, each cell's background overwritten. With
    // line_end the cursor goes to column 1 of the next row (the screen
    // scrolls up one row past the last), otherwise it stays after the text.
    void print_text(std::string_view text, bool line_end);
    // A number in the printed form of number_text.
    void print_number(float value, bool line_end);
    // Character code shown in a text cell, recognised from its pixels
    // whatever its two colours; 32 for a blank cell.
    int read_text_cell(int row, int column) const;

    // --- blocks
    PixelBlock copy_block(float x1, float y1, float x2, float y2) const;
    void paste_block(float x, float y, const PixelBlock& block, PasteMode mode = PasteMode::replace);

    // --- viewport and world window
    void set_viewport(float x1, float y1, float x2, float y2);
    void reset_viewport();
    // The viewport in pixels, each edge inside it.
    struct PixelBox {
        int x1, y1, x2, y2;
    };
    PixelBox viewport() const { return {view_x1_, view_y1_, view_x2_, view_y2_}; }
    void set_world_window(float x1, float y1, float x2, float y2);
    void reset_world_window();

    // --- state
    float current_x() const { return current_x_; }
    float current_y() const { return current_y_; }
    int current_colour() const { return current_colour_; }

    // Raw pixels of the visible mode, width() * height() bytes row by row.
    const std::uint8_t* pixels() const { return pixels_.data(); }
    // Counts the calls that may have changed the pixels, the mode or the
    // palette: while it stands still, the picture is the same.
    std::uint64_t changes() const { return changes_; }

    // The picture that mirrors every drawing operation, null when there is
    // none. A mirror attaches itself, and lets go with null.
    const SurfaceMirror* mirror() const { return mirror_.to; }
    void set_mirror(SurfaceMirror* mirror) { mirror_.to = mirror; }

private:
    struct Point {
        int x, y;
    };
    Point to_pixel(float x, float y) const;
    // Caller coordinate to unrounded pixel coordinate (world window applied).
    double map_x(double x) const;
    double map_y(double y) const;
    int to_colour(float colour) const;
    void put(int x, int y, int colour);
    void span(int x1, int x2, int y, int colour);
    void column(int x, int y1, int y2, int colour);
    void line_pixels(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern);
    void draw_glyph(int row, int column, unsigned char code);
    // The text moves up one row; the last row comes in blank.
    void scroll_text();

    std::uint64_t changes_ = 0;
    // A copy of the surface has no mirror; an assigned one keeps its own.
    struct MirrorLink {
        SurfaceMirror* to = nullptr;
        MirrorLink() = default;
        MirrorLink(const MirrorLink&) {}
        // Nothing is copied, so assigning a link to itself is no case of its own.
        MirrorLink& operator=(const MirrorLink&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
    };
    MirrorLink mirror_;
    ScreenMode mode_ = ScreenMode::high;
    int width_ = 640;
    int height_ = 480;
    std::vector<std::uint8_t> pixels_;
    std::array<Rgb6, 256> palette_{};

    // Last point referenced, in the coordinates the caller used (world
    // coordinates while a world window is set).
    float current_x_ = 0, current_y_ = 0;
    int current_colour_ = 15;
    int cursor_row_ = 1, cursor_column_ = 1;

    int view_x1_ = 0, view_y1_ = 0, view_x2_ = 639, view_y2_ = 479;
    bool world_ = false;
    float world_x1_ = 0, world_y1_ = 0, world_x2_ = 1, world_y2_ = 1;
};

}  // namespace vx
