// Where the window opens: the saved size and place against the displays.
#include "window_fit.h"

#include <gtest/gtest.h>

#include "host_window.h"

namespace vx {
namespace {

// Runs a table of saved window sizes and places through fit_window and compares each result with
// the expected start. The rows show an order of decisions: a size that no display holds gives way
// to the default, the size is then cut to the display the window is on, or to the first when it
// has no place, and last the place is moved until the whole window lies on that display. With no
// displays given, the saved values come back unchanged.
TEST(WindowFit, TheSavedSizeAndPlaceAsFarAsTheDisplaysHoldThem) {
    const std::vector<Rect> one = {{0, 0, 1600, 1200}};  // default: 1280 x 960
    // The second display is shorter, so the display chosen shows in the result: 1600 x 1000 at
    // 2000, 50 fits the first but is on the second, so its width is cut to 1280 and its y becomes
    // 1024 - 1000 = 24.
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<Rect> wide_second = {{0, 0, 1280, 720}, {1280, 0, 2560, 1440}};
    // A display left of the first has negative coordinates, so a negative x alone does not mean
    // that the window is off the displays.
    const std::vector<Rect> left_second = {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
    const std::vector<Rect> small = {{0, 0, 600, 400}};
    const std::optional<int> none;
    // The frame takes 2 pixels of the width: a client area 1000 wide on a 1600 display can start
    // no further right than 1600 - 1002 = 598.
    const FrameBorders framed{1, 20, 1, 1};
    const struct {
        const char* what;
        std::vector<Rect> displays;
        WindowPlacement saved;
        WindowStart start;
        // Rows that leave this out are fitted without a frame.
        FrameBorders borders = {};
    } cases[] = {
        {"fits", one, {false, 1000, 750, 100, 50}, {1000, 750, 100, 50}},
        {"fits, centred", one, {false, 1000, 750, none, none}, {1000, 750, none, none}},
        {"smaller than the least", one, {false, 100, 100, none, none}, {320, 240, none, none}},
        {"too wide", one, {false, 32767, 750, 100, 50}, {1280, 960, 100, 50}},
        {"too wide, the default size moved on", one, {false, 32767, 750, 500, 50}, {1280, 960, 320, 50}},
        {"too tall", one, {false, 1000, 32767, 100, 50}, {1280, 960, 100, 50}},
        {"off to the left", one, {false, 1000, 750, -5000, 50}, {1000, 750, 0, 50}},
        {"just off to the right", one, {false, 1000, 750, 1600, 50}, {1000, 750, 600, 50}},
        {"off below", one, {false, 1000, 750, 100, 1200}, {1000, 750, 100, 450}},
        {"off above", one, {false, 1000, 750, 100, -5000}, {1000, 750, 100, 0}},
        {"partly off", one, {false, 1000, 750, -936, 50}, {1000, 750, 0, 50}},
        {"a place without its y", one, {false, 1000, 750, 100, none}, {1000, 750, none, none}},
        {"on the second of two", two, {false, 1200, 900, 2000, 50}, {1200, 900, 2000, 50}},
        {"too wide for the second it is on", two, {false, 1600, 1000, 2000, 50}, {1280, 1000, 1920, 24}},
        {"off both: onto the nearer", two, {false, 1000, 750, 2000, 2000}, {1000, 750, 920, 330}},
        {"only the second holds it, placed there", wide_second, {false, 2400, 1400, 1380, 20}, {2400, 1400, 1380, 20}},
        {"only the second holds it, centred on the first",
         wide_second,
         {false, 2400, 1400, none, none},
         {1280, 720, none, none}},
        {"on a display left of the first", left_second, {false, 800, 600, -1000, 100}, {800, 600, -1000, 100}},
        {"a display smaller than the default", small, {false, 1000, 750, none, none}, {600, 400, none, none}},
        {"no displays known", {}, {false, 32767, 750, -5000, 50}, {32767, 750, -5000, 50}},
        // The place is the frame's; the size the client area's.
        {"framed, fits", one, {false, 1000, 750, 100, 50}, {1000, 750, 100, 50}, framed},
        {"framed, at the right edge", one, {false, 1000, 750, 700, 50}, {1000, 750, 598, 50}, framed},
        {"framed, the display's size", one, {false, 1600, 1200, 0, 0}, {1280, 960, 0, 0}, framed},
        {"framed, the default size on a display of its width",
         {{0, 0, 1280, 1024}},
         {false, 32767, 32767, 9000, -9000},
         {1278, 960, 0, 0},
         framed},
    };
    for (const auto& c : cases) {
        const WindowStart start = fit_window(c.saved, c.displays, c.borders);
        // A missing coordinate is printed as "-", since an empty optional must not be
        // dereferenced.
        EXPECT_EQ(start, c.start) << c.what << ": " << start.width << " x " << start.height << " at "
                                  << (start.x ? std::to_string(*start.x) : "-") << ", "
                                  << (start.y ? std::to_string(*start.y) : "-");
    }
}

}  // namespace
}  // namespace vx
