// Reading the mission file and flying from waypoint to waypoint.
#include "combat_fixture.h"

namespace vx::test {
namespace {

using Sounds = std::vector<std::string>;

// Checks how a mission file becomes waves and wingmen, and how `navigate` carries the flight from
// one waypoint to the next. One call shifts the marker by the turn, places its radar blip, changes
// the distance by heading and speed, and on arrival either spawns the next wave or ends the
// mission. Tests use `flying` to put the marker and distance where one or two calls give a known
// result. An arrival picks a new random marker and distance, so a test that wants a second one
// must set them again.
class CombatNavigationTest : public CombatTest {
protected:
    // A started program flying straight at nothing: no turn, the marker
    // where the test puts it.
    CombatProgram& flying(float marker_x, float marker_y, float speed, float distance) {
        CombatProgram& c = started();
        // Start-up leaves a turn of 40 and -40, which would shift the marker by about 13 and -10
        // in the first call and spoil the exact numbers.
        c.world.turn_x = c.world.turn_y = 0;
        c.world.marker_x = marker_x;
        c.world.marker_y = marker_y;
        c.world.speed = speed;
        c.world.waypoint_distance = distance;
        return c;
    }
};

TEST_F(CombatNavigationTest, TheMissionFileFillsTheMissionAndPlacesTheWingmen) {
    folder.write("MISSION.DAT", mission_text(3, {2, 4}, 1, "CAMPAIGN"));
    CombatProgram& c = started();
    const World& w = c.world;
    EXPECT_EQ(w.wingman_count, 3);
    EXPECT_EQ(w.waypoint_count, 2);
    EXPECT_EQ(w.enemies_at_waypoint[1], 3);  // the ground target joins the first wave
    EXPECT_EQ(w.enemies_at_waypoint[2], 4);
    EXPECT_EQ(w.enemy_total, 7);
    EXPECT_EQ(w.ground_target, 1);
    EXPECT_EQ(w.mission_kind, "CAMPAIGN");
    for (int j = 1; j <= 3; ++j) {
        const auto s = static_cast<std::size_t>(j);
        EXPECT_EQ(w.wingman_size[s], 50);
        EXPECT_EQ(w.wingman_x[s], 600 + 50 * j);
        EXPECT_EQ(w.wingman_y[s], 50 + 50 * j);
        EXPECT_EQ(w.wingman_hp[s], 30);
    }
    // Only as many wingmen as the mission names get hit points; the slot after the third stays at
    // 0 and so counts as lost.
    EXPECT_EQ(w.wingman_hp[4], 0);
    EXPECT_EQ(w.wingman_hit, -1);
}

TEST_F(CombatNavigationTest, MalformedMissionFilesAreRejectedNamingFileLineAndFault) {
    const struct {
        std::string content;
        const char* fault;
    } cases[] = {
        {mission_text(0, {}, 0), "line 2"},       {" 0 \r\n 11 \r\n", "waypoint count"},
        {mission_text(0, {3, 11}, 0), "line 4"},  {mission_text(0, {3}, 3), "ground target"},
        {mission_text(4, {3}, 0), "wingmen"},     {mission_text(0, {10}, 1), "ground target"},
        {" 0 \r\n 2 \r\n 3 \r\n", "MISSION.DAT"},
    };
    for (const auto& t : cases) {
        folder.write("MISSION.DAT", t.content);
        CombatProgram c(host);
        try {
            c.read_mission();
            // Without this a file that was wrongly accepted would pass unnoticed, since the other
            // checks run only in the handler.
            ADD_FAILURE() << "accepted: " << t.content;
        } catch (const FatalError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("MISSION.DAT"), std::string::npos) << message;
            EXPECT_NE(message.find(t.fault), std::string::npos) << message;
        }
    }
}

// The step is (250 - off / 2) / 10 for each 1000 of speed, where off adds up the horizontal and
// vertical distance of the marker from 320, 240. At 420, 290 that is 100 + 50 = 150. At 680 off
// the step is -9, so the distance grows; at speed 5000 it is -45, and 99990 would become 100035
// but is held at 99999.
TEST_F(CombatNavigationTest, TheDistanceCountsDownByHeadingAndSpeedAndNeverPasses99999) {
    const struct {
        float marker_x, marker_y, speed, distance, want;
    } cases[] = {
        {320, 240, 1000, 20000, 19975},  // straight at it: 25 a frame
        {320, 240, 0, 20000, 20000},  // not moving
        {320, 240, 5000, 20000, 19875},
        {420, 290, 1000, 20000, 19982},  // 150 off: (250 - 75) / 10 = 17.5, rounds to 18
        {1000, 240, 1000, 20000, 20009},  // 680 off: the distance grows
        {1000, 240, 5000, 99990, 99999},  // but never beyond 99999
    };
    for (const auto& t : cases) {
        CombatProgram& c = flying(t.marker_x, t.marker_y, t.speed, t.distance);
        c.navigate();
        EXPECT_EQ(c.world.waypoint_distance, t.want) << t.marker_x << "," << t.marker_y << " at " << t.speed;
    }
}

// A marker past an edge goes to a fixed place on the far side, however far it overshot: -755 and
// -751 both become 1380. The last case has no turn, so the limits are checked even when the marker
// did not move.
TEST_F(CombatNavigationTest, TheMarkerTurnsWithTheViewAndWrapsOnItsWideField) {
    const struct {
        float x, y, turn_x, turn_y, want_x, want_y;
    } cases[] = {
        {100, 100, 30, -40, 110, 90}, {-745, 0, -30, 0, 1380, 0}, {1385, 0, 30, 0, -740, 0},
        {0, -735, 0, -40, 0, 1120},   {0, 1115, 0, 40, 0, -740},  {-751, 1121, 0, 0, 1380, -740},
    };
    for (const auto& t : cases) {
        // Speed 0 keeps the distance at 20000, so no arrival can replace the marker under test.
        CombatProgram& c = flying(t.x, t.y, 0, 20000);
        c.world.turn_x = t.turn_x;
        c.world.turn_y = t.turn_y;
        c.navigate();
        EXPECT_EQ(c.world.marker_x, t.want_x) << t.x << "," << t.y;
        EXPECT_EQ(c.world.marker_y, t.want_y) << t.x << "," << t.y;
    }
}

TEST_F(CombatNavigationTest, TheRadarBlipIsTheMarkerScaledAndPinnedToTheRadar) {
    CombatProgram& c = flying(1000, 300, 0, 20000);
    c.navigate();
    // 1000 / 10.7 + 290 would be about 383, so the blip is held at the right edge, 350. Vertically
    // 300 / 11.7 + 400 gives 425.641, which needs no limit.
    EXPECT_EQ(c.world.marker_blip_x, 350);
    EXPECT_NEAR(c.world.marker_blip_y, 425.641f, 1e-3);
    c.world.marker_x = -700;
    c.world.marker_y = 117;
    c.navigate();
    // -700 would give about 225 and is held at the left edge, 290.
    EXPECT_EQ(c.world.marker_blip_x, 290);
    EXPECT_NEAR(c.world.marker_blip_y, 410, 1e-3);
}

TEST_F(CombatNavigationTest, ArrivalMovesTheMarkerStartsTheFightAndSpawnsTheWave) {
    // The first call leaves 5005, which is not yet an arrival; the second leaves 4980, which is.
    CombatProgram& c = flying(320, 240, 1000, 5030);
    c.navigate();
    EXPECT_EQ(c.world.waypoint_index, 0);
    EXPECT_EQ(c.world.waypoint_distance, 5005);
    // A target left over from an earlier fight; the new wave must be attacked from its first craft
    // again.
    c.world.wingmen_target = 3;
    c.world.enemy_fire_delay.fill(2);  // as a wave before may have left them
    c.navigate();
    // The blip shows the marker before the arrival moved it.
    const World& w = c.world;
    EXPECT_EQ(w.marker_blip_x, 320 / 10.7f + 290);
    EXPECT_EQ(w.waypoint_index, 1);
    EXPECT_EQ(w.combat_active, 1);
    EXPECT_EQ(w.wingmen_target, 1);
    EXPECT_GE(w.waypoint_distance, 20000);
    EXPECT_LE(w.waypoint_distance, 30000);
    EXPECT_GE(w.marker_x, -400);
    EXPECT_LT(w.marker_x, 720);
    EXPECT_GE(w.marker_y, -300);
    EXPECT_LT(w.marker_y, 500);
    for (int j = 1; j <= 3; ++j) {
        const auto s = static_cast<std::size_t>(j);
        EXPECT_EQ(w.enemy_hp[s], 15);
        EXPECT_EQ(w.enemy_vx[s], 0);
        EXPECT_EQ(w.enemy_vy[s], 1);
        EXPECT_EQ(w.enemy_size[s], 2);
        EXPECT_EQ(w.enemy_fire_delay[s], 0);
        EXPECT_GE(w.enemy_x[s], 20);
        EXPECT_LT(w.enemy_x[s], 620);
        EXPECT_GE(w.enemy_y[s], 10);
        EXPECT_LT(w.enemy_y[s], 460);
    }
    EXPECT_EQ(w.enemy_hp[4], 0);
    EXPECT_EQ(w.enemy_fire_delay[4], 2);  // beyond the wave: untouched
    EXPECT_EQ(host.sounds, Sounds{"fm 7"});
}

TEST_F(CombatNavigationTest, TheGroundTargetLiesBeyondTheNewMarkerAtEveryWaveLargeEnough) {
    folder.write("MISSION.DAT", mission_text(0, {2, 4, 2}, 1));
    CombatProgram& c = flying(320, 240, 1000, 5010);
    c.navigate();
    World& w = c.world;
    ASSERT_EQ(w.enemies_at_waypoint[1], 3);
    // The ground target takes the third slot of the wave, at a fixed offset from the marker the
    // arrival has just chosen, while the other craft get random places on the screen.
    EXPECT_EQ(w.enemy_x[3], w.marker_x + 800);
    EXPECT_EQ(w.enemy_y[3], w.marker_y + 500);
    EXPECT_LT(w.enemy_x[2], 620);

    // Waypoint 2 has four craft: its third is placed the same way.
    w.turn_x = w.turn_y = 0;
    // The first arrival moved the marker and reset the distance, so both are put back to make the
    // next call arrive again.
    w.marker_x = 320;
    w.marker_y = 240;
    w.waypoint_distance = 5010;
    c.navigate();
    EXPECT_EQ(w.waypoint_index, 2);
    EXPECT_EQ(w.enemy_x[3], w.marker_x + 800);
    EXPECT_EQ(w.enemy_y[3], w.marker_y + 500);
    EXPECT_LT(w.enemy_x[4], 620);
}

TEST_F(CombatNavigationTest, GroundTargetTwoAddsNoCraft) {
    folder.write("MISSION.DAT", mission_text(0, {3}, 2));
    CombatProgram& c = flying(320, 240, 1000, 5010);
    // Compare ground target 1, which turns a wave of 3 into 4; here both the wave and the total
    // stay at 3.
    EXPECT_EQ(c.world.enemies_at_waypoint[1], 3);
    EXPECT_EQ(c.world.enemy_total, 3);
    c.navigate();
    EXPECT_LT(c.world.enemy_x[3], 620);
}

TEST_F(CombatNavigationTest, OneWaypointTheSecondArrivalEndsTheMissionWithTheWaveAlive) {
    CombatProgram& c = flying(320, 240, 1000, 5010);
    c.navigate();
    ASSERT_EQ(c.world.waypoint_index, 1);
    c.world.turn_x = c.world.turn_y = 0;
    c.world.marker_x = 320;
    c.world.marker_y = 240;
    c.world.waypoint_distance = 5010;
    EXPECT_EQ(program_started_by([&] { c.navigate(); }), "VX_M");
    // The index is counted up before it is compared with the single waypoint, so 2 is past the end
    // and the mission closes. Surviving enemies do not hold it back, and the pilot file records 0
    // kills.
    EXPECT_EQ(c.world.waypoint_index, 2);
    EXPECT_EQ(folder.read("ACE.PLT"), " 0 \r\n");
}

}  // namespace
}  // namespace vx::test
