// The random mission: the seed-count passes, the four kinds with their order
// texts and mission data, the statistics rows and the briefing as a whole.
#include <gtest/gtest.h>

#include "mission_prep_fixture.h"
#include "number_text.h"

namespace vx::test {
namespace {

using RandomMissionTest = MissionPrepTest;

// The fractional cases pin the edges: 399 is still kind 1 and 399.5 already kind 2, so cutting the
// value to a whole number before comparing would fail here.
TEST_F(RandomMissionTest, KindBoundaries) {
    const struct {
        float v;
        int kind;
    } cases[] = {{0, 1}, {399, 1}, {399.5f, 2}, {599, 2}, {599.5f, 3}, {600, 3}, {799, 3}, {799.5f, 4}, {999.9f, 4}};
    for (const auto& c : cases) EXPECT_EQ(MissionPrepProgram::mission_kind(c.v), c.kind) << c.v;
}

// Runs each kind with several seeds, because the sector and the craft count vary with them. The
// preset route tells the kinds apart: 1 and 2 must leave it alone, 3 and 4 must replace it.
TEST_F(RandomMissionTest, OrderTextsAndMissionDataOfEachKind) {
    const struct {
        int kind;
        const char *order, *target;
    } cases[] = {
        {1, ", destroy", "enemy craft at above points."},
        {2, ", provide", "fighter cover at above points."},
        {3, ", destroy", "comm relay & all enemy craft."},
        {4, ", destroy", "weapon depot & all enemy craft."},
    };
    for (const auto& c : cases) {
        for (const std::uint32_t seed : {3u, 17u, 555u, 9001u}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " seed " + std::to_string(seed));
            build("", seed);
            prog->mission.waypoint_count = 3;
            // Waypoints count from 1, so entry 0 is only a filler.
            prog->mission.craft_at_waypoint = {0, 2, 4, 1};
            prog->mission.ground_target = 0;
            prog->order_mission(c.kind);

            // "Proceed to sector ", a sector 1..20 in the printed number form,
            // then the kind's part.
            const std::string row = row_text(19, 5, 36);
            ASSERT_EQ(row.substr(0, 18), "Proceed to sector ");
            // The printed number has a space on both sides. For sector 7, index 18 is the leading
            // space and 19 the digit, so the search from 19 finds the trailing space at 20; stoi
            // skips the leading one.
            const std::size_t end = row.find(' ', 19);
            ASSERT_NE(end, std::string::npos);
            const int sector = std::stoi(row.substr(18, end - 18));
            EXPECT_GE(sector, 1);
            EXPECT_LE(sector, 20);
            EXPECT_EQ(row.substr(end + 1, 9), c.order);
            EXPECT_EQ(row_text(20, 5, static_cast<int>(std::string(c.target).size())), c.target);

            if (c.kind >= 3) {
                EXPECT_EQ(prog->mission.waypoint_count, 1);
                const float craft = prog->mission.craft_at_waypoint[1];
                // The preset 2 craft lie outside 3..5, so a value left over from the setup fails.
                EXPECT_TRUE(craft == 3 || craft == 4 || craft == 5) << craft;
                EXPECT_EQ(prog->mission.ground_target, 1);
            } else {
                EXPECT_EQ(prog->mission.waypoint_count, 3);
                EXPECT_EQ(prog->mission.craft_at_waypoint[2], 4);
                EXPECT_EQ(prog->mission.ground_target, 0);
            }
        }
    }
}

// Waypoint w stands on row 2w + 5 with a blank row beneath it, and the return line follows on row
// 2n + 7: row 15 for four waypoints, row 9 for one.
TEST_F(RandomMissionTest, StatisticsRowsPerWaypoint) {
    build();
    prog->mission.waypoint_count = 4;
    prog->mission.craft_at_waypoint = {0, 1, 4, 2, 3};
    prog->print_mission_stats();
    EXPECT_EQ(row_text(5, 7, 14), "MISSION STATS:");
    const char* rows[] = {"WAY: 1 -> CRAFT: 1 ", "WAY: 2 -> CRAFT: 4 ", "WAY: 3 -> CRAFT: 2 ", "WAY: 4 -> CRAFT: 3 "};
    for (int w = 1; w <= 4; ++w) {
        EXPECT_EQ(row_text(2 * w + 5, 7, 19), rows[w - 1]);
        EXPECT_EQ(row_text(2 * w + 6, 7, 19), std::string(19, ' '));
    }
    EXPECT_EQ(row_text(15, 7, 19), "RETURN TO VODODEVID");

    // A new host brings a new surface; on the old one the rows of the four-waypoint case could
    // still show at row 11.
    build();
    prog->mission.waypoint_count = 1;
    prog->mission.craft_at_waypoint = {0, 5};
    prog->print_mission_stats();
    EXPECT_EQ(row_text(7, 7, 19), "WAY: 1 -> CRAFT: 5 ");
    EXPECT_EQ(row_text(9, 7, 19), "RETURN TO VODODEVID");
    EXPECT_EQ(row_text(11, 7, 4), "    ");
}

// The result is the last of S + 1 passes: a program that makes one pass at
// a time meets, at its k-th pass, the result of a seed count of k - 1.
TEST_F(RandomMissionTest, GenerationMakesSeedCountPlusOnePasses) {
    build("", 77);
    std::vector<std::vector<float>> one_pass_results;
    // The program is not rebuilt between calls, so the random sequence runs on and entry k holds
    // the result of pass k + 1.
    for (int k = 0; k < 4; ++k) {
        prog->launch_seed_count = 0;
        prog->generate_waypoints();
        const int n = static_cast<int>(prog->mission.waypoint_count);
        // Stops the test before a bad count is used to index the craft list.
        ASSERT_TRUE(n >= 1 && n <= 4) << n;
        std::vector<float> result{prog->mission.waypoint_count};
        for (int i = 1; i <= n; ++i) {
            const float craft = prog->mission.craft_at_waypoint[i];
            // Craft counts are floats, so the cast checks that each is a whole number.
            EXPECT_TRUE(craft >= 1 && craft <= 4 && craft == static_cast<float>(static_cast<int>(craft))) << craft;
            result.push_back(craft);
        }
        one_pass_results.push_back(result);
    }
    for (int s = 1; s <= 3; ++s) {
        // Rebuilding with seed 77 starts the random sequence over. A seed count of 2 then makes
        // passes 1 to 3 in one call and must end on entry 2 of the list.
        build("", 77);
        prog->launch_seed_count = static_cast<float>(s);
        prog->generate_waypoints();
        std::vector<float> result{prog->mission.waypoint_count};
        for (int i = 1; i <= static_cast<int>(prog->mission.waypoint_count); ++i)
            result.push_back(prog->mission.craft_at_waypoint[i]);
        EXPECT_EQ(result, one_pass_results[static_cast<std::size_t>(s)]) << "seed count " << s;
    }
}

// Every field is first set away from its reset value, so that a reset which skips one is noticed.
TEST_F(RandomMissionTest, TunnelResetClearsTheGroundTarget) {
    build();
    prog->mission.ground_target = 2;
    prog->speed = 1500;
    prog->frames = 120;
    prog->current_waypoint = 3;
    prog->rings[5] = {10, 20, 170};
    prog->reset_tunnel();
    EXPECT_EQ(prog->mission.ground_target, 0);
    EXPECT_EQ(prog->speed, 0);
    EXPECT_EQ(prog->frames, 200);
    EXPECT_EQ(prog->current_waypoint, 1);
    float size = 1;
    for (const auto& ring : prog->rings) {
        // Grows before the comparison: the first ring is 1.2, the second 1.44, the third 1.728.
        // The repeated rounding is why the sizes are compared with EXPECT_FLOAT_EQ.
        size *= 1.2f;
        EXPECT_EQ(ring.x, 160);
        EXPECT_EQ(ring.y, 100);
        EXPECT_FLOAT_EQ(ring.size, size);
    }
}

TEST_F(RandomMissionTest, BriefingShowsTheMissionAndSetsRandomMode) {
    // The second boundary takes the button press: the briefing is up by then.
    build("run 2\nbuttons 1\n", 31);
    std::string stats_row, order_row;
    host->on_tick = [&] {
        // Takes the texts once, at the first boundary that shows the title, because they are
        // compared only after random_mission() has returned. The 31 cells just hold the longest
        // order text, "weapon depot & all enemy craft."
        if (stats_row.empty() && row_text(5, 7, 14) == "MISSION STATS:") {
            stats_row = row_text(7, 7, 19);
            order_row = row_text(20, 5, 31);
            // The separator below the stats, and the frame's outermost bulge.
            EXPECT_EQ(screen().read_pixel(160, 135), 250);
            EXPECT_EQ(screen().read_pixel(160, 0), 110);
            EXPECT_EQ(screen().read_pixel(319, 100), 110);
        }
    };
    prog->launch_seed_count = 500;
    prog->random_mission();
    EXPECT_EQ(prog->mission.mission_mode, 1);
    const float craft = prog->mission.craft_at_waypoint[1];
    // The literal stops at the colon because number_text brings its own leading space, as in
    // "CRAFT: 3 ".
    EXPECT_EQ(stats_row, "WAY: 1 -> CRAFT:" + std::string(number_text(craft)));
    // The test does not fix the kind, so it reads it off the briefing: only the texts of kinds 3
    // and 4 begin this way, and only they set a ground target.
    const bool relay = order_row.find("comm relay") == 0 || order_row.find("weapon depot") == 0;
    EXPECT_EQ(prog->mission.ground_target, relay ? 1 : 0) << order_row;
}

}  // namespace
}  // namespace vx::test
