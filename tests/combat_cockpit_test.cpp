// The cockpit instruments, the waypoint marker and the sight ring.
#include "combat_fixture.h"

namespace vx::test {
namespace {

class CombatCockpitTest : public CombatTest {
protected:
    // A started program standing still with no turn, on a black screen.
    CombatProgram& still() {
        CombatProgram& c = started();
        c.world.turn_x = c.world.turn_y = 0;
        c.world.marker_x = 200;
        c.world.marker_y = 200;
        host.surface().clear_surface();
        return c;
    }
};

TEST_F(CombatCockpitTest, TheShipIconTurnsRedBelowTenShieldPoints) {
    CombatProgram& c = still();
    const struct {
        float shields;
        int colour;
    } cases[] = {{9.99f, 13}, {10, 15}, {30, 15}, {0, 13}};
    for (const auto& t : cases) {
        c.world.shields = t.shields;
        c.update_cockpit();
        EXPECT_EQ(pixel(560, 405), t.colour) << t.shields;
        EXPECT_EQ(pixel(546, 429), t.colour) << t.shields;  // the outline's left corner
    }
}

TEST_F(CombatCockpitTest, BarGaugesAndTheWantedSpeedTick) {
    CombatProgram& c = still();
    World& w = c.world;
    w.speed = 5000;  // the level ends at 350.24, drawn to 350
    w.target_speed = 1000;
    w.shields = 30;
    w.fuel = -1;  // drawn backwards from the left end
    w.fire_delay = 3;
    c.update_cockpit();
    EXPECT_EQ(pixel(350, 452), 15);
    EXPECT_EQ(pixel(351, 452), 0);
    EXPECT_EQ(pixel(300, 450), 14);
    EXPECT_EQ(pixel(302, 452), 10);  // tick at 290 + 1000/83 = 302.05
    EXPECT_EQ(pixel(302, 450), 10);
    EXPECT_EQ(pixel(110, 452), 15);
    EXPECT_EQ(pixel(48, 462), 15);
    EXPECT_EQ(pixel(51, 462), 14);
    EXPECT_EQ(pixel(350, 462), 15);

    w.speed = 830;
    w.fire_delay = 0;
    c.update_cockpit();
    EXPECT_EQ(pixel(300, 452), 15);
    EXPECT_EQ(pixel(301, 452), 14);
    EXPECT_EQ(pixel(290, 462), 15);
    EXPECT_EQ(pixel(291, 462), 14);
}

TEST_F(CombatCockpitTest, TwinGunsAddTheOuterBarrels) {
    CombatProgram& c = still();
    c.update_cockpit();
    EXPECT_EQ(pixel(69, 420), 15);
    EXPECT_EQ(pixel(93, 420), 15);
    EXPECT_EQ(pixel(59, 420), 0);
    EXPECT_EQ(pixel(101, 420), 0);
    c.world.twin_guns = 1;
    c.update_cockpit();
    EXPECT_EQ(pixel(59, 420), 15);
    EXPECT_EQ(pixel(61, 420), 15);
    EXPECT_EQ(pixel(103, 420), 15);
}

TEST_F(CombatCockpitTest, ALostWingmansBarIsNeitherDrawnNorErased) {
    folder.write("MISSION.DAT", mission_text(3, {3}, 0));
    CombatProgram& c = still();
    c.world.wingman_hp[1] = 30;
    c.world.wingman_hp[2] = 0;
    c.world.wingman_hp[3] = 15;
    host.surface().fill_box(490, 400, 497, 430, 5);
    c.update_cockpit();
    EXPECT_EQ(pixel(501, 415), 14);
    EXPECT_EQ(pixel(502, 400), 11);
    EXPECT_EQ(pixel(483, 420), 14);
    EXPECT_EQ(pixel(484, 420), 11);
    EXPECT_EQ(pixel(484, 410), 14);
    EXPECT_EQ(pixel(492, 415), 5);
    EXPECT_EQ(pixel(495, 415), 5);
}

TEST_F(CombatCockpitTest, TheWaypointNumberFollowsTheMarkerAndStartsAtOne) {
    CombatProgram& c = still();
    c.world.turn_x = 30;  // the marker moves 10 to the right in navigation
    c.update_cockpit();
    EXPECT_EQ(c.world.waypoint_label_x, 190);
    EXPECT_EQ(c.world.waypoint_label_y, 175);
    // The glyph of 1 ("R2D5L2R5") from 8 pixels right of the label.
    EXPECT_EQ(pixel(198, 175), 9);
    EXPECT_EQ(pixel(200, 180), 9);
    EXPECT_EQ(pixel(203, 180), 9);
    EXPECT_EQ(c.world.marker_x, 210);

    // Next frame the old number is erased and the new one drawn at the marker.
    c.update_cockpit();
    EXPECT_EQ(pixel(198, 175), 0);
    EXPECT_EQ(pixel(208, 175), 9);
}

TEST_F(CombatCockpitTest, TheMarkerAndItsBlipAreErasedAndRedrawnTheArcsTurn) {
    CombatProgram& c = still();
    World& w = c.world;
    w.marker_arc_a = 0.1f;
    w.marker_arc_b = 3.2f;
    c.update_cockpit();
    EXPECT_EQ(w.marker_arc_a, 6);
    EXPECT_FLOAT_EQ(w.marker_arc_b, 3.0f);
    EXPECT_EQ(pixel(197, 200), 11);  // diamond's left corner
    EXPECT_EQ(pixel(200, 197), 11);
    EXPECT_EQ(pixel(307, 415), 11);  // blip box at (308.7, 417.1)
    EXPECT_EQ(pixel(309, 417), 10);

    w.turn_x = 60;  // 20 pixels to the right
    c.update_cockpit();
    EXPECT_EQ(pixel(197, 200), 0);
    EXPECT_EQ(pixel(217, 200), 11);
    EXPECT_EQ(pixel(307, 415), 0);
}

TEST_F(CombatCockpitTest, SightRingBoresightTicksAndFrames) {
    CombatProgram& c = still();
    c.update_cockpit();
    const struct {
        int x, y, colour;
    } cases[] = {
        {420, 240, 15}, {421, 240, 14},  // right arc through angle 0
        {220, 240, 15}, {219, 240, 14},  // left
        {320, 160, 15}, {320, 159, 14},  // top: vertical radius 0.8 x 100
        {320, 320, 15}, {320, 321, 14},  // bottom
        {391, 183, 0},  // no arc at 45 degrees
        {100, 239, 14}, {105, 239, 15}, {319, 95, 14},  {319, 100, 15}, {535, 241, 15}, {540, 241, 14},
        {290, 420, 15}, {289, 420, 14}, {110, 400, 15}, {591, 441, 14}, {320, 420, 15},  // radar centre
    };
    for (const auto& t : cases) EXPECT_EQ(pixel(t.x, t.y), t.colour) << t.x << "," << t.y;
}

TEST_F(CombatCockpitTest, WithTheHudOffNothingIsDrawnButNavigationGoesOn) {
    CombatProgram& c = still();
    World& w = c.world;
    w.hud_on = 0;
    w.speed = 1000;
    w.marker_x = 320;
    w.marker_y = 240;
    const float distance = w.waypoint_distance;
    c.update_cockpit();
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) lit += pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(w.waypoint_distance, distance - 25);
    EXPECT_FLOAT_EQ(w.marker_arc_a, 3.2f);
    EXPECT_FLOAT_EQ(w.marker_arc_b, 0.1f);
}

}  // namespace
}  // namespace vx::test
