// The waypoint transit preview: speed over a leg, stars and rings in the
// world window, ring recycling, camera follow and bends, the craft figure
// and ground-target diamond, and whole previews ended by a click.
#include <gtest/gtest.h>

#include <cmath>

#include "mission_prep_fixture.h"

namespace vx::test {
namespace {

using TransitTest = MissionPrepTest;

bool is_red(int colour) { return colour >= 85 && colour <= 95; }

int red_pixels(const Surface& s) {
    int n = 0;
    for (int y = 11; y <= 188; ++y)
        for (int x = 11; x <= 308; ++x) n += is_red(s.read_pixel(static_cast<float>(x), static_cast<float>(y)));
    return n;
}

TEST_F(TransitTest, LegSpeedRisesForThreeQuartersThenFallsNeverBelow500) {
    const struct {
        float frames;
        int last_rising;  // nearest integer to 0.75 x frames, halves to even
    } cases[] = {{200, 150}, {100, 75}, {102, 76}, {110, 82}, {101, 76}, {300, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        build();
        prog->frames = c.frames;
        prog->speed = 0;
        float previous = 0;
        for (int f = 0; f <= static_cast<int>(c.frames); ++f) {
            prog->change_speed(static_cast<float>(f));
            const float expected = f <= c.last_rising ? std::min(std::max(previous + 40, 500.0f), 2000.0f)
                                                      : std::max(previous - 40, 500.0f);
            ASSERT_EQ(prog->speed, expected) << "frame " << f;
            previous = prog->speed;
        }
    }
    // A 200-frame leg: full speed by frame 150, slowing from 151, back at 500.
    build();
    prog->frames = 200;
    for (int f = 0; f <= 150; ++f) prog->change_speed(static_cast<float>(f));
    EXPECT_EQ(prog->speed, 2000);
    prog->change_speed(151);
    EXPECT_EQ(prog->speed, 1960);
    for (int f = 152; f <= 200; ++f) prog->change_speed(static_cast<float>(f));
    EXPECT_EQ(prog->speed, 500);
}

TEST_F(TransitTest, StarsWrapAroundThePicture) {
    const struct {
        float x, y, drift_x, drift_y, new_x, new_y;
    } cases[] = {
        {318.9f, 50, 4, 0, 1.9f, 50}, {0.5f, 50, -4, 0, 317.5f, 50},    {100, 198, 0, 6, 100, 2},
        {100, 1, 0, -6, 100, 197},    {100, 100, 3, -3, 101.5f, 98.5f},
    };
    for (const auto& c : cases) {
        build();
        prog->stars[0] = {c.x, c.y, 25};
        prog->drift_x = c.drift_x;
        prog->drift_y = c.drift_y;
        prog->move_stars();
        EXPECT_NEAR(prog->stars[0].x, c.new_x, 1e-4) << c.x;
        EXPECT_NEAR(prog->stars[0].y, c.new_y, 1e-4) << c.y;
    }
}

TEST_F(TransitTest, TheWorldMapsOntoTheFrameAndDrawingIsRestoredAfter) {
    build();
    for (auto& star : prog->stars) star = {20, 20, 21};
    prog->stars[1] = {319, 199, 26};
    prog->stars[2] = {0, 0, 27};
    prog->transit_frame();
    EXPECT_EQ(screen().read_pixel(308, 188), 26);
    EXPECT_EQ(screen().read_pixel(11, 11), 27);
    // 11 + 20 x 297/319 = 29.6, 11 + 20 x 177/199 = 28.8
    EXPECT_EQ(screen().read_pixel(30, 29), 21);
    // Pixel coordinates and the whole surface again.
    screen().plot_pixel(0, 0, 9);
    EXPECT_EQ(screen().read_pixel(0, 0), 9);
    screen().clear_surface();
    EXPECT_EQ(screen().read_pixel(319, 199), 0);
}

TEST_F(TransitTest, FramesLeaveTheSurroundingPanelIntact) {
    build();
    screen().fill_box(0, 0, 319, 199, 7);
    screen().fill_box(11, 11, 308, 188, 0);
    prog->speed = 2000;
    prog->drift_x = 6;
    prog->drift_y = -4;
    int most_lit = 0;
    for (int frame = 0; frame < 300; ++frame) {
        prog->transit_frame();
        if (frame % 50 != 49) continue;
        int lit = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int c = screen().read_pixel(static_cast<float>(x), static_cast<float>(y));
                const bool inside = x >= 11 && x <= 308 && y >= 11 && y <= 188;
                if (!inside) {
                    ASSERT_EQ(c, 7) << x << "," << y;
                }
                lit += inside && c != 0;
            }
        most_lit = std::max(most_lit, lit);
    }
    // Only the current stars and tunnel are lit: nothing piles up.
    EXPECT_GT(most_lit, 300);
    EXPECT_LT(most_lit, 9000);
}

TEST_F(TransitTest, ARingPastTheViewerMakesANewFarRing) {
    build();
    float size = 2;
    for (int j = 0; j <= 20; ++j) {
        prog->rings[j] = {static_cast<float>(100 + j), 100, size};
        size *= 1.25f;
    }
    prog->rings[20].size = 179;
    prog->speed = 2000;  // sizes grow by 1.2 per frame
    prog->bend_x = 10;
    prog->bend_y = -5;
    const auto before = prog->rings;
    prog->move_rings();
    // Every ring moved up one place after growing; the new far ring sits
    // beside its neighbour at half its size.
    for (int k = 1; k <= 20; ++k) {
        EXPECT_FLOAT_EQ(prog->rings[k].size, before[k - 1].size * 1.2f) << k;
        EXPECT_EQ(prog->rings[k].x, before[k - 1].x);
    }
    EXPECT_EQ(prog->rings[0].x, prog->rings[1].x + 10);
    EXPECT_EQ(prog->rings[0].y, prog->rings[1].y - 5);
    EXPECT_FLOAT_EQ(prog->rings[0].size, prog->rings[1].size / 2);
    // The drawn outline of a near ring is in the green ramp (drawn here
    // without the picture's world window).
    const auto& r = prog->rings[15];
    EXPECT_EQ(screen().read_pixel(r.x - 2 * r.size, r.y),
              std::min(242 + static_cast<int>(std::lround(r.size / 11)), 250));
}

TEST_F(TransitTest, CameraFollowsRing18OnlyWhenTheNearestRingIsBig) {
    const struct {
        float near_size, x18, y18, drift_x, drift_y;
    } cases[] = {
        {80, 100, 50, 5, 5},        {81, 100, 50, 6, 5.8f},    {81, 200, 150, 4.4f, 4.2f},
        {81, 160, 100, 1.5f, 1.5f}, {81, 150, 90, 1.5f, 1.5f}, {81, 170.5f, 110.5f, 4.99f, 4.99f},
    };
    for (const auto& c : cases) {
        build();
        prog->rings[20].size = c.near_size;
        prog->rings[18].x = c.x18;
        prog->rings[18].y = c.y18;
        prog->drift_x = 5;
        prog->drift_y = 5;
        prog->follow_camera();
        EXPECT_NEAR(prog->drift_x, c.drift_x, 1e-5) << c.x18;
        EXPECT_NEAR(prog->drift_y, c.drift_y, 1e-5) << c.y18;
    }
}

TEST_F(TransitTest, BendsStartGrowToTheLimitDieAwayAndEnd) {
    build();
    for (const float limit : {70.0f, 40.0f}) {
        float bend = 0, growth = 0, jitter = 0;
        int bends = 0;
        float largest = 0;
        bool was_bending = false;
        for (int frame = 0; frame < 20000; ++frame) {
            prog->bend_tunnel(bend, growth, jitter, limit);
            const bool bending = bend != 0;
            if (bending && !was_bending) {
                ++bends;
                EXPECT_TRUE(std::fabs(bend) >= 1.05f && std::fabs(bend) <= 1.1f) << bend;
                EXPECT_TRUE(jitter >= 0 && jitter < 0.05f) << jitter;
            }
            if (!bending) {
                EXPECT_EQ(growth, 0);
            }
            largest = std::max(largest, std::fabs(bend));
            was_bending = bending;
        }
        // About one bend start in fifty idle frames; each peaks just past the limit.
        EXPECT_GT(bends, 50) << limit;
        EXPECT_GT(largest, limit);
        EXPECT_LT(largest, limit * 1.1f);
    }
    float bend = 60, growth = 1.2f, jitter = 0.03f;
    prog->bend_tunnel(bend, growth, jitter, 70);
    EXPECT_FLOAT_EQ(bend, 72);
    EXPECT_FLOAT_EQ(growth, 0.92f);
    bend = 1.04f;
    growth = 0.95f;
    prog->bend_tunnel(bend, growth, jitter, 70);
    EXPECT_EQ(bend, 0);
    EXPECT_EQ(growth, 0);
}

TEST_F(TransitTest, CraftFigureAndGroundTargetDiamond) {
    build();
    prog->draw_craft(160, 100, 20);
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int c = screen().read_pixel(static_cast<float>(x), static_cast<float>(y));
            if (c == 0) continue;
            EXPECT_TRUE(is_red(c)) << c;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // Wings reach k = 20 to either side; from the tips at y - h - 1 to the
    // tail at y + h.
    EXPECT_EQ(left, 140);
    EXPECT_EQ(right, 180);
    EXPECT_EQ(top, 89);
    EXPECT_EQ(bottom, 110);
    EXPECT_EQ(screen().read_pixel(160, 110), 85);  // the last line's colour a

    screen().clear_surface();
    prog->draw_ground_target(100, 80);
    const struct {
        float x, y;
        int colour;
    } points[] = {{100, 80, 95}, {99, 80, 93}, {95, 80, 85}, {100, 75, 85}, {105, 80, 85}, {100, 83, 89}, {94, 80, 0}};
    for (const auto& p : points) EXPECT_EQ(screen().read_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// A whole preview: the text row 22 at each pause, and the red of craft and
// ground targets in the picture while it shows.
class PreviewTest : public TransitTest {
protected:
    void prepare(float ground_target, std::vector<float> craft) {
        build();
        prog->mission.waypoint_count = static_cast<float>(craft.size());
        for (std::size_t i = 0; i < craft.size(); ++i) prog->mission.craft_at_waypoint[i + 1] = craft[i];
        prog->mission.ground_target = ground_target;
        prog->reset_tunnel();
        prog->mission.ground_target = ground_target;
        prog->frames = 3;
        host->held_mouse = MouseReading{};
        host->on_tick = [this] {
            // While the tunnel flies, stars and rings cross the row; only the
            // texts of the pauses count.
            const std::string row = row_text(22, 5, 19);
            const bool text = row.rfind("WAY:", 0) == 0 || row == "RETURN TO VODODEVID";
            if (text && (shown.empty() || shown.back() != row)) {
                shown.push_back(row);
                red_at_pause.push_back(red_pixels(screen()));
                if (click_on == row) {
                    host->held_mouse->buttons = 1;
                    click_tick = host->ticks;
                }
            }
        };
    }

    std::vector<std::string> shown;
    std::vector<int> red_at_pause;
    std::string click_on;
    int click_tick = -1;
};

TEST_F(PreviewTest, EveryWaypointShowsItsCraftAndOneDiamondWhenThereIsAGroundTarget) {
    for (const float target : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(target);
        prepare(target, {2, 0, 1});
        shown.clear();
        red_at_pause.clear();
        click_on = "RETURN TO VODODEVID";
        prog->run_transit();
        const std::vector<std::string> expected = {"WAY: 1     ENEMY: 2", "WAY: 2     ENEMY: 0", "WAY: 3     ENEMY: 1",
                                                   "RETURN TO VODODEVID"};
        EXPECT_EQ(shown, expected);
        ASSERT_EQ(red_at_pause.size(), 4u);
        EXPECT_GT(red_at_pause[0], 0);
        // Waypoint 2 has no craft: only the diamond is red, its six nested
        // outlines 1 + 4 + 8 + .. + 20 pixels.
        EXPECT_EQ(red_at_pause[1], target == 0 ? 0 : 61);
        EXPECT_GT(red_at_pause[2], 0);
        // The end waits more than 0.3 s and clears the surface.
        EXPECT_GE(host->ticks - click_tick, 6);
        EXPECT_LE(host->ticks - click_tick, 8);
        EXPECT_EQ(red_pixels(screen()), 0);
    }
}

TEST_F(PreviewTest, AClickDuringAPauseEndsThePreviewAndKeepsTheMission) {
    prepare(1, {3, 4});
    click_on = "WAY: 1     ENEMY: 3";
    prog->run_transit();
    EXPECT_EQ(shown, std::vector<std::string>{"WAY: 1     ENEMY: 3"});
    EXPECT_LE(host->ticks - click_tick, 8);
    EXPECT_EQ(prog->mission.waypoint_count, 2);
    EXPECT_EQ(prog->mission.craft_at_waypoint[2], 4);
    EXPECT_EQ(prog->mission.ground_target, 1);
}

TEST_F(PreviewTest, AClickDuringTheFlightEndsThePreviewBeforeAnyWaypoint) {
    prepare(0, {1});
    prog->frames = 200;
    host->on_tick = [this] {
        if (host->ticks == 10) host->held_mouse->buttons = 1;
    };
    prog->run_transit();
    EXPECT_LE(host->ticks, 18);
    EXPECT_EQ(prog->mission.waypoint_count, 1);
}

// The pause at a waypoint counts ticks: three seconds (55 ticks) wherever
// the clock stands, also when it passes midnight, and a click cuts it short.
TEST_F(PreviewTest, ThePauseAtAWaypointLastsThreeSecondsAlsoAcrossMidnight) {
    const struct {
        const char* name;
        std::int64_t start;
    } cases[] = {{"in the morning", 36000 * 18},
                 {"just before midnight", ticks_per_day - 20},
                 {"on the last tick of the day", ticks_per_day - 1}};
    for (const auto& c : cases) {
        build("start-clock " + std::to_string(c.start) + "\n");
        ASSERT_EQ(host->clock_ticks(), c.start) << c.name;
        host->held_mouse = MouseReading{};
        EXPECT_FALSE(prog->wait_or_click(3)) << c.name;
        EXPECT_EQ(host->ticks, 55) << c.name;

        build("start-clock " + std::to_string(c.start) + "\n");
        host->held_mouse = MouseReading{};
        host->on_tick = [this] {
            if (host->ticks == 30) host->held_mouse->buttons = 1;
        };
        EXPECT_TRUE(prog->wait_or_click(3)) << c.name;
        EXPECT_EQ(host->ticks, 30) << c.name;
    }
}

}  // namespace
}  // namespace vx::test
