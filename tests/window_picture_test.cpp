// Where the picture goes in the window, where the pointer lies on it, and
// what the window draws over it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font.h"
#include "overlay.h"
#include "session_record.h"
#include "surface.h"
#include "window_picture.h"

namespace vx {
namespace {

TEST(WindowPicture, LayoutOfBothModesInWindowsOfEveryShape) {
    const struct {
        int out_w, out_h, surface_w, surface_h;
        bool integer;
        Rect dest;
        int prescale_x, prescale_y;
        bool linear;
    } cases[] = {
        // 4:3 windows: the whole window.
        {640, 480, 640, 480, false, {0, 0, 640, 480}, 1, 1, false},
        {1280, 960, 640, 480, false, {0, 0, 1280, 960}, 2, 2, false},
        {1280, 960, 320, 200, false, {0, 0, 1280, 960}, 4, 5, true},  // rows 4.8 high: 5, shrunk
        {640, 480, 320, 200, false, {0, 0, 640, 480}, 2, 3, true},
        // Wide and tall windows: bars beside or above and below.
        {1920, 1080, 640, 480, false, {240, 0, 1440, 1080}, 3, 3, true},
        {1920, 1080, 320, 200, false, {240, 0, 1440, 1080}, 5, 6, true},
        {800, 1000, 320, 200, false, {0, 200, 800, 600}, 3, 3, true},
        {1000, 601, 640, 480, false, {99, 0, 801, 601}, 2, 2, true},  // 801.33 wide, to the nearest pixel
        {1001, 600, 640, 480, false, {100, 0, 800, 600}, 2, 2, true},
        // Smaller than the surface: shrunk from the surface itself.
        {320, 240, 640, 480, false, {0, 0, 320, 240}, 1, 1, true},
        // Whole multiples: square pixels in 640 x 480, 5 x 6 steps (and the
        // nearest whole shapes below them) in 320 x 200.
        {1920, 1080, 640, 480, true, {320, 60, 1280, 960}, 2, 2, false},
        {1280, 960, 640, 480, true, {0, 0, 1280, 960}, 2, 2, false},
        {1279, 960, 640, 480, true, {319, 240, 640, 480}, 1, 1, false},
        {1920, 1080, 320, 200, true, {320, 40, 1280, 1000}, 4, 5, false},
        {1600, 1200, 320, 200, true, {0, 0, 1600, 1200}, 5, 6, false},
        {1000, 800, 320, 200, true, {20, 0, 960, 800}, 3, 4, false},
        {640, 480, 320, 200, true, {0, 40, 640, 400}, 2, 2, false},
        // Integer scaling in a window smaller than the surface: as without.
        {600, 450, 640, 480, true, {0, 0, 600, 450}, 1, 1, true},
    };
    for (const auto& c : cases) {
        const PictureLayout layout = picture_layout(c.out_w, c.out_h, c.surface_w, c.surface_h, c.integer);
        const std::string where = std::to_string(c.out_w) + "x" + std::to_string(c.out_h) + " of " +
                                  std::to_string(c.surface_w) + (c.integer ? " integer" : "");
        EXPECT_EQ(layout.dest, c.dest) << where << ": " << layout.dest.x << "," << layout.dest.y << " " << layout.dest.w
                                       << "x" << layout.dest.h;
        EXPECT_EQ(layout.prescale_x, c.prescale_x) << where;
        EXPECT_EQ(layout.prescale_y, c.prescale_y) << where;
        EXPECT_EQ(layout.linear, c.linear) << where;
        // The prescaled picture covers dest, by less than one step more.
        EXPECT_GE(layout.prescale_x * c.surface_w, layout.dest.w) << where;
        EXPECT_GE(layout.prescale_y * c.surface_h, layout.dest.h) << where;
        EXPECT_LT((layout.prescale_x - 1) * c.surface_w, layout.dest.w) << where;
        EXPECT_LT((layout.prescale_y - 1) * c.surface_h, layout.dest.h) << where;
    }
}

TEST(WindowPicture, StartScaleIsTheLargestThatFits) {
    EXPECT_EQ(default_window_scale(1920, 1050), 2);
    EXPECT_EQ(default_window_scale(1280, 960), 2);
    EXPECT_EQ(default_window_scale(1279, 960), 1);
    EXPECT_EQ(default_window_scale(3840, 2100), 4);
    EXPECT_EQ(default_window_scale(800, 400), 1);  // smaller than one: still 1
    EXPECT_EQ(default_window_scale(0, 0), 1);
}

TEST(WindowPicture, WindowPointsBecomeDriverCoordinatesOfTheMode) {
    const Rect full{0, 0, 1280, 960};
    const Rect barred{240, 0, 1440, 1080};
    const Rect small{0, 0, 320, 240};
    const struct {
        Rect dest;
        int x, y;
        ScreenMode mode;
        int driver_x, driver_y;
    } cases[] = {
        {full, 0, 0, ScreenMode::high, 0, 0},
        {full, 1279, 959, ScreenMode::high, 639, 479},
        {full, 1, 1, ScreenMode::high, 0, 0},
        {full, 2, 3, ScreenMode::high, 1, 1},
        {full, 1279, 959, ScreenMode::low, 639, 199},
        {full, 1277, 0, ScreenMode::low, 638, 0},  // the last pixel reads 638 or 639
        {full, 640, 480, ScreenMode::low, 320, 100},
        {full, 0, 4, ScreenMode::low, 0, 0},
        {full, 0, 6, ScreenMode::low, 0, 1},
        {full, 0, 959, ScreenMode::low, 0, 199},
        // In the bars: held to the picture's edge.
        {barred, 0, 500, ScreenMode::high, 0, 222},
        {barred, 239, 0, ScreenMode::low, 0, 0},
        {barred, 240, 0, ScreenMode::low, 0, 0},
        {barred, 1679, 1079, ScreenMode::low, 639, 199},
        {barred, 1919, 1079, ScreenMode::high, 639, 479},
        {barred, -50, -50, ScreenMode::high, 0, 0},
        {barred, 960, 540, ScreenMode::high, 320, 240},
        // A window smaller than the plane: every plane pixel is not reached,
        // but both edges are.
        {small, 0, 0, ScreenMode::high, 1, 1},
        {small, 319, 239, ScreenMode::high, 639, 479},
        {small, 319, 239, ScreenMode::low, 639, 199},
    };
    for (const auto& c : cases) {
        Surface surface;
        surface.set_mode(c.mode);
        const PlanePoint p = plane_point(c.dest, c.x, c.y);
        const MouseReading r = plane_pointer_reading(p.x, p.y, 0, surface);
        EXPECT_EQ(r.x, c.driver_x) << c.x << "," << c.y;
        EXPECT_EQ(r.y, c.driver_y) << c.x << "," << c.y;
    }
    EXPECT_EQ(plane_point(Rect{}, 10, 10).x, 0);  // no picture yet
    // A 4K window: no overflow on the way.
    const PlanePoint wide = plane_point(Rect{0, 0, 3840, 2880}, 3839, 2879);
    EXPECT_EQ(wide.x, 639);
    EXPECT_EQ(wide.y, 479);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The picture at 4:3: the rows of the 320 x 200 screens and of their hi-res
// pictures, each taken once or twice in order; a 4:3 picture as it is.
TEST(WindowPicture, FourByThreeRowsOfEachPicture) {
    const struct {
        int width, height, rows;
    } cases[] = {{320, 200, 240}, {1280, 800, 960}, {1920, 1200, 1440}, {640, 480, 480}, {1920, 1440, 1440}};
    for (const auto& c : cases) {
        const std::vector<int> rows = four_by_three_rows(c.width, c.height);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << c.width;
        EXPECT_EQ(rows.front(), 0);
        EXPECT_EQ(rows.back(), c.height - 1);
        for (std::size_t y = 1; y < rows.size(); ++y) {
            const int step = rows[y] - rows[y - 1];
            EXPECT_TRUE(step == 1 || (step == 0 && c.rows != c.height)) << c.width << " row " << y;
        }
    }
    // 320 x 200: every fifth row twice, as 1.2 rows a row.
    const std::vector<int> low = four_by_three_rows(320, 200);
    EXPECT_EQ(std::vector<int>(low.begin(), low.begin() + 12), (std::vector<int>{0, 1, 2, 2, 3, 4, 5, 6, 7, 7, 8, 9}));
}

// The overlay in both modes and at two scales: the box's border and inside
// in colours 15 and 0, each character cell the font's glyph, every pixel
// outside the box left alone, and a larger scale the same picture in
// blocks.
TEST(Overlay, LinesInABoxInTheGamesFontOverThePictureOnly) {
    const struct {
        ScreenMode mode;
        const unsigned char* font;
        int cell_height;
    } modes[] = {{ScreenMode::low, font_8x8, 8}, {ScreenMode::high, font_8x16, 16}};
    std::array<std::uint32_t, 256> colours{};
    colours.fill(0xFF123456u);
    colours[0] = 0xFF000000u;
    colours[15] = 0xFFFFFFFFu;
    const std::vector<std::string> lines = {"PAUSED", "go"};  // six cells wide
    for (const auto& m : modes) {
        Surface surface;
        surface.set_mode(m.mode);
        const int w = surface.width(), h = surface.height();
        std::vector<std::uint32_t> once(static_cast<std::size_t>(w) * h, 0xFF777777u);
        std::vector<std::uint32_t> twice(once.size() * 4, 0xFF777777u);
        draw_overlay(surface, lines, once.data(), w, 1, colours);
        draw_overlay(surface, lines, twice.data(), 2 * w, 2, colours);
        const auto at = [&](int x, int y) { return once[static_cast<std::size_t>(y) * w + x]; };
        // The box: six cells and half a cell on either side, a border.
        const int box_w = 6 * 8 + 8 + 2, box_h = 2 * m.cell_height + m.cell_height + 2;
        const int left = (w - box_w) / 2, top = (h - box_h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= left && x < left + box_w && y >= top && y < top + box_h;
                const bool border = inside && (x == left || x == left + box_w - 1 || y == top || y == top + box_h - 1);
                if (!inside) {
                    ASSERT_EQ(at(x, y), 0xFF777777u) << x << "," << y;
                }
                if (border) {
                    ASSERT_EQ(at(x, y), 0xFFFFFFFFu) << x << "," << y;
                }
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        ASSERT_EQ(twice[static_cast<std::size_t>(2 * y + dy) * (2 * w) + 2 * x + dx], at(x, y));
            }
        // The first line centred, the next from the left; each cell its glyph.
        const auto cell_is = [&](char c, int x0, int y0) {
            for (int row = 0; row < m.cell_height; ++row)
                for (int bit = 0; bit < 8; ++bit) {
                    const bool set = (m.font[static_cast<unsigned char>(c) * m.cell_height + row] >> (7 - bit)) & 1;
                    if (at(x0 + bit, y0 + row) != (set ? 0xFFFFFFFFu : 0xFF000000u)) return false;
                }
            return true;
        };
        const int text_left = left + 5, text_top = top + 1 + m.cell_height / 2;
        for (int c = 0; c < 6; ++c) EXPECT_TRUE(cell_is("PAUSED"[c], text_left + 8 * c, text_top)) << c;
        for (int c = 0; c < 2; ++c) EXPECT_TRUE(cell_is("go"[c], text_left + 8 * c, text_top + m.cell_height)) << c;
    }
}

// The help of every screen fits it: each line within the box on the
// program's screen (40 cells across in 320 x 200, 80 in combat's 640 x 480),
// every line within its rows, and each tells its own controls.
TEST(Overlay, TheHelpOfEachScreenFitsItAndTellsItsControls) {
    const struct {
        const char* program;
        PlayerInput input;
        std::size_t columns, rows;
        const char* tells;
    } cases[] = {
        {"VT_M", PlayerInput::pointer, 40, 25, "left button clicks"},
        {"VT_M", PlayerInput::name_entry, 40, 25, "Enter takes it"},
        {"VX_M", PlayerInput::pointer, 40, 25, "left button clicks"},
        {"ZEK_D", PlayerInput::pointer, 40, 25, "left button clicks"},
        {"ZEK2", PlayerInput::pointer, 80, 30, "fires"},
        {"ZEK2", PlayerInput::joystick_flight, 80, 30, "fires"},
        {"ZEK2", PlayerInput::yes_no, 80, 30, "abandons the mission"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = controls_help(c.program, c.input);
        EXPECT_LE(lines.size(), c.rows - 2) << c.program;
        std::string all;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), c.columns - 2) << c.program << ": " << line;
            all += line + "\n";
        }
        EXPECT_NE(all.find(c.tells), std::string::npos) << c.program << ":\n" << all;
        EXPECT_NE(all.find("F11"), std::string::npos) << c.program << ": how to leave it";
    }
}

}  // namespace
}  // namespace vx
