// Where the window opens: the saved size and place against the displays.
#include "window_fit.h"

#include <gtest/gtest.h>

#include "host_window.h"

namespace vx {
namespace {

TEST(WindowFit, TheSavedSizeAndPlaceAsFarAsTheDisplaysHoldThem) {
    const std::vector<Rect> one = {{0, 0, 1600, 1200}};  // default: 1280 x 960
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<Rect> wide_second = {{0, 0, 1280, 720}, {1280, 0, 2560, 1440}};
    const std::vector<Rect> left_second = {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
    const std::vector<Rect> small = {{0, 0, 600, 400}};
    const std::optional<int> none;
    const struct {
        const char* what;
        std::vector<Rect> displays;
        WindowPlacement saved;
        WindowStart start;
    } cases[] = {
        {"fits", one, {false, 1000, 750, 100, 50}, {1000, 750, 100, 50}},
        {"fits, centred", one, {false, 1000, 750, none, none}, {1000, 750, none, none}},
        {"smaller than the least", one, {false, 100, 100, none, none}, {320, 240, none, none}},
        {"too wide", one, {false, 32767, 750, 100, 50}, {1280, 960, 100, 50}},
        {"too tall", one, {false, 1000, 32767, 100, 50}, {1280, 960, 100, 50}},
        {"off to the left", one, {false, 1000, 750, -5000, 50}, {1000, 750, none, none}},
        {"just off to the right", one, {false, 1000, 750, 1600, 50}, {1000, 750, none, none}},
        {"off below", one, {false, 1000, 750, 100, 1200}, {1000, 750, none, none}},
        {"off above", one, {false, 1000, 750, 100, -5000}, {1000, 750, none, none}},
        {"64 pixels showing", one, {false, 1000, 750, -936, 50}, {1000, 750, -936, 50}},
        {"63 pixels showing", one, {false, 1000, 750, -937, 50}, {1000, 750, none, none}},
        {"a place without its y", one, {false, 1000, 750, 100, none}, {1000, 750, none, none}},
        {"on the second of two", two, {false, 1200, 900, 2000, 50}, {1200, 900, 2000, 50}},
        {"too wide for the second it is on", two, {false, 1600, 1000, 2000, 50}, {1280, 1000, 1920, 50}},
        {"off both", two, {false, 1000, 750, 2000, 2000}, {1000, 750, none, none}},
        {"only the second holds it, placed there", wide_second, {false, 2400, 1400, 1380, 20}, {2400, 1400, 1380, 20}},
        {"only the second holds it, centred on the first",
         wide_second,
         {false, 2400, 1400, none, none},
         {1280, 720, none, none}},
        {"on a display left of the first", left_second, {false, 800, 600, -1000, 100}, {800, 600, -1000, 100}},
        {"a display smaller than the default", small, {false, 1000, 750, none, none}, {600, 400, none, none}},
        {"no displays known", {}, {false, 32767, 750, -5000, 50}, {32767, 750, -5000, 50}},
    };
    for (const auto& c : cases) {
        const WindowStart start = fit_window(c.saved, c.displays);
        EXPECT_EQ(start, c.start) << c.what << ": " << start.width << " x " << start.height << " at "
                                  << (start.x ? std::to_string(*start.x) : "-") << ", "
                                  << (start.y ? std::to_string(*start.y) : "-");
    }
}

}  // namespace
}  // namespace vx
