// Enemy craft: motion, growth and shrink, wrap-around, ground targets,
// overlays, the attack roll and the end of the combat phase.
#include <cmath>

#include "combat_step_fixture.h"

namespace vx::test {
namespace {

using EnemyMotion = CombatStep;

// Velocities far beyond the limit are held at +-size/2 whatever the random
// half-step; a fighter touching the limit does not grow.
TEST_F(EnemyMotion, FighterVelocityIsClampedAndOnlyASteadyFighterGrows) {
    struct Case {
        float vx, vy, size;
        float want_vx, want_vy, want_size;
    };
    const Case cases[] = {
        {0, 50, 10, 0, 5, 10},  // vy held at +5: no growth
        {-50, 0, 10, -5, 0, 10},  // vx held at -5: no growth
        {50, -50, 10, 5, -5, 10},  // both held
        {0, 0, 10, 0, 0, 10 * 1.015f},  // within the limits: grows by 1.005 + speed / 100000
    };
    for (const Case& c : cases) {
        start_wave(1);
        w.speed = 1000;
        w.hud_on = 0;
        place_enemy(1, 320, 240, c.size, c.vx, c.vy);
        combat.update_enemies();
        SCOPED_TRACE(testing::Message() << "vx " << c.vx << " vy " << c.vy);
        // A velocity inside the limit has taken one random half step.
        EXPECT_FLOAT_EQ(w.enemy_vx[1], c.want_vx != 0 ? c.want_vx : std::copysign(0.5f, w.enemy_vx[1]));
        EXPECT_FLOAT_EQ(w.enemy_vy[1], c.want_vy != 0 ? c.want_vy : std::copysign(0.5f, w.enemy_vy[1]));
        EXPECT_FLOAT_EQ(w.enemy_size[1], c.want_size);
        EXPECT_FLOAT_EQ(w.enemy_x[1], 320 + w.enemy_vx[1]);
        EXPECT_FLOAT_EQ(w.enemy_y[1], 240 + w.enemy_vy[1]);
    }
}

// A near craft above size 50 speeds up: vertically by 1.2, sideways by 1.05,
// after the clamp.
TEST_F(EnemyMotion, LargeNearFighterSpeedsUp) {
    start_wave(1);
    w.hud_on = 0;
    place_enemy(1, 320, 240, 60, -40, 40);
    combat.update_enemies();
    EXPECT_FLOAT_EQ(w.enemy_vy[1], 30 * 1.2f);
    EXPECT_FLOAT_EQ(w.enemy_vx[1], -30 * 1.05f);
    EXPECT_FLOAT_EQ(w.enemy_size[1], 60);
}

// Outside the near region a craft falls behind: size times 0.95 - speed /
// 100000, velocity times 0.9, and never below size 10.
TEST_F(EnemyMotion, CraftOutsideTheNearRegionFallsBehind) {
    struct Case {
        float x, y, size, want_size;
    };
    const Case cases[] = {
        {900, 240, 20, 20 * 1.015f * 0.94f},  // right of x 840 (it grew first: its step was small)
        {320, 600, 20, 20 * 1.015f * 0.94f},  // below y 580
        {-250, 240, 20, 20 * 1.015f * 0.94f},  // left of x -200
        {320, -150, 20, 20 * 1.015f * 0.94f},  // above y -100
        {900, 240, 10, 10},  // 9.54 is raised to 10
    };
    for (const Case& c : cases) {
        start_wave(1);
        w.speed = 1000;
        w.hud_on = 0;
        place_enemy(1, c.x, c.y, c.size, 0, 0);
        combat.update_enemies();
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        EXPECT_FLOAT_EQ(w.enemy_size[1], c.want_size);
        EXPECT_FLOAT_EQ(std::abs(w.enemy_vx[1]), 0.45f);
        EXPECT_FLOAT_EQ(std::abs(w.enemy_vy[1]), 0.45f);
        EXPECT_EQ(w.enemy_behind, 1);
    }
}

TEST_F(EnemyMotion, NearFighterInsideTheDrawingRegionIsDrawnAndNotBehind) {
    start_wave(1);
    w.hud_on = 0;
    place_enemy(1, 320, 240, 20, 3, 4);
    combat.update_enemies();
    EXPECT_EQ(w.enemy_behind, 0);
    EXPECT_EQ(w.live_enemies, 1);
    EXPECT_GT(lit_pixels(), 50);
    EXPECT_GT(pixels_of(5), 0);  // the grey body
}

// Positions wrap to the far side of the field, tested in the order x low,
// x high, y low, y high; a wrapped fighter lies behind and is not drawn.
TEST_F(EnemyMotion, WrapAroundMovesToTheOppositeEdge) {
    struct Case {
        float x, y, turn_x, turn_y;
        float want_x, want_y;  // NAN: only the step's small drift
    };
    const Case cases[] = {
        {1320, 240, 63, 0, -700, NAN},  // 1341 after turning
        {-680, 240, -63, 0, 1340, NAN},  // -701
        {320, -680, 0, -84, NAN, 1180},  // -701
        {320, 1160, 0, 84, NAN, -700},  // 1181
    };
    for (const Case& c : cases) {
        start_wave(1);
        w.hud_on = 0;
        w.turn_x = c.turn_x;
        w.turn_y = c.turn_y;
        screen.clear_surface();
        place_enemy(1, c.x, c.y, 20, 0, 0);
        combat.update_enemies();
        SCOPED_TRACE(testing::Message() << "from " << c.x << ", " << c.y);
        if (!std::isnan(c.want_x)) {
            EXPECT_FLOAT_EQ(w.enemy_x[1], c.want_x);
        }
        if (!std::isnan(c.want_y)) {
            EXPECT_FLOAT_EQ(w.enemy_y[1], c.want_y);
        }
        EXPECT_EQ(w.enemy_behind, 1);
        EXPECT_EQ(lit_pixels(), 0);
    }
}

using GroundTarget = CombatStep;

// A ground target grows every frame; past size 107 it strikes the player.
TEST_F(GroundTarget, GrowsUntilItStrikesThePlayer) {
    struct Case {
        float size;
        float want_hit;
    };
    const Case cases[] = {{106, 0}, {106.9f, 1}, {110, 1}};
    for (const Case& c : cases) {
        start_wave(1);
        w.ground_target = 2;
        w.player_hit = 0;
        w.speed = 0;
        place_enemy(1, 320, 240, c.size, 3, 7);
        combat.update_enemies();
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        const float want_size = std::min(c.size, 110.0f) * 1.002f;
        EXPECT_FLOAT_EQ(w.enemy_size[1], want_size);
        EXPECT_EQ(w.player_hit, c.want_hit);
        EXPECT_FLOAT_EQ(w.enemy_vy[1], want_size / 3);
        EXPECT_EQ(w.enemy_vx[1], 0);
    }
}

TEST_F(GroundTarget, PlayerHitIsNeverClearedHere) {
    start_wave(1);
    w.ground_target = 2;
    w.player_hit = 1;
    place_enemy(1, 320, 240, 20);
    combat.update_enemies();
    EXPECT_EQ(w.player_hit, 1);
}

// With ground_target 1 the craft whose index is the first wave's count is
// the ground target at every waypoint: nested diamonds, no lead marker.
TEST_F(GroundTarget, TheFirstWaveCountNamesTheGroundTargetAtEveryWaypoint) {
    w.waypoint_count = 2;
    w.waypoint_index = 2;
    w.enemies_at_waypoint[1] = 3;
    w.enemies_at_waypoint[2] = 4;
    w.combat_active = 1;
    w.ground_target = 1;
    for (int i = 1; i <= 4; ++i) place_enemy(i, 100.0f + 120 * static_cast<float>(i), 240, 20);
    combat.update_enemies();
    EXPECT_EQ(w.enemy_lead_x[3], 0);
    EXPECT_EQ(w.enemy_vx[3], 0);
    EXPECT_NE(w.enemy_lead_x[2], 0);
    EXPECT_NE(w.enemy_lead_x[4], 0);
    EXPECT_FLOAT_EQ(w.enemy_vy[3], w.enemy_size[3] / 3);
    EXPECT_NE(w.enemy_vy[4], w.enemy_size[4] / 3);
}

// The centre of the view is a fixed point of a ground target's drift.
TEST_F(GroundTarget, AtTheViewCentreItDoesNotDrift) {
    start_wave(1);
    w.ground_target = 2;
    place_enemy(1, 320, 240, 20);
    combat.update_enemies();
    EXPECT_FLOAT_EQ(w.enemy_x[1], 320);
    EXPECT_FLOAT_EQ(w.enemy_y[1], 240);
}

using EnemyOverlays = CombatStep;

TEST_F(EnemyOverlays, RadarBlipAndBracketAreClampedToTheirAreas) {
    start_wave(1);
    w.ground_target = 2;  // a ground target outside the near region keeps its place
    place_enemy(1, 1000, 300, 20);
    combat.update_enemies();
    EXPECT_FLOAT_EQ(w.enemy_blip_x[1], 350);
    EXPECT_NEAR(w.enemy_blip_y[1], 425.641f, 0.001f);
    EXPECT_FLOAT_EQ(w.enemy_bracket_x[1], 639);
    EXPECT_FLOAT_EQ(w.enemy_bracket_y[1], 300);
    EXPECT_EQ(screen.read_pixel(350, 426), 13);
    const float h = w.enemy_bracket_half[1];
    EXPECT_EQ(screen.read_pixel(639 - h, 300 - h), 13);  // the corners left of the pinned centre
}

// Each frame erases exactly what the last one drew: after the craft has moved
// away, nothing of its old bracket is left.
TEST_F(EnemyOverlays, OldBracketIsErasedWhenTheCraftMoves) {
    start_wave(1);
    w.ground_target = 2;
    place_enemy(1, 320, 240, 40);
    combat.update_enemies();
    const float old_corner_x = w.enemy_bracket_x[1] - w.enemy_bracket_half[1];
    const float old_corner_y = w.enemy_bracket_y[1] - w.enemy_bracket_half[1];
    ASSERT_EQ(screen.read_pixel(old_corner_x, old_corner_y), 13);
    w.turn_x = 150;  // 50 pixels to the right
    combat.update_enemies();
    EXPECT_EQ(screen.read_pixel(old_corner_x, old_corner_y), 0);
    EXPECT_EQ(screen.read_pixel(w.enemy_bracket_x[1] - w.enemy_bracket_half[1],
                                w.enemy_bracket_y[1] - w.enemy_bracket_half[1]),
              13);
}

// The status bar shows the hit points: dark red frame, red bar from y 430 up
// to 430 - 2 hp; the tracker line runs from the bar to the craft.
TEST_F(EnemyOverlays, StatusBarShowsHitPointsAndTrackerFollowsTheCraft) {
    start_wave(2);
    w.ground_target = 2;
    place_enemy(1, 500, 300, 20, 0, 1, 0);  // destroyed: no bar
    place_enemy(2, 500, 300, 20, 0, 1, 5);
    combat.update_enemies();
    EXPECT_EQ(screen.read_pixel(129, 415), 0);
    EXPECT_EQ(screen.read_pixel(138, 401), 12);  // frame above the bar
    EXPECT_EQ(screen.read_pixel(139, 421), 13);  // bar up to 430 - 10
    EXPECT_EQ(screen.read_pixel(139, 419), 12);
    EXPECT_FLOAT_EQ(w.enemy_tracker_x[2], w.enemy_x[2]);
    EXPECT_FLOAT_EQ(w.enemy_tracker_y[2], w.enemy_y[2]);
}

TEST_F(EnemyOverlays, WithTheHudOffNoOverlayIsDrawn) {
    start_wave(1);
    w.hud_on = 0;
    w.ground_target = 2;
    place_enemy(1, 1000, 300, 20);
    combat.update_enemies();
    EXPECT_EQ(w.enemy_blip_x[1], 0);
    EXPECT_EQ(lit_pixels(), 0);  // off screen, and no overlay
}

using CombatPhase = CombatStep;

TEST_F(CombatPhase, EndsWhenEveryCraftOfTheWaveIsDestroyedOrTheWaveIsEmpty) {
    struct Case {
        int count;
        float hp1, hp2;
        float want_active;
    };
    const Case cases[] = {
        {2, 0, 0, 0}, {0, 15, 15, 0}, {2, 0, 3, 1}, {1, 0, 15, 0},  // a live craft beyond the wave does not count
    };
    for (const Case& c : cases) {
        start_wave(c.count);
        w.hud_on = 0;
        place_enemy(1, 320, 240, 20, 0, 1, c.hp1);
        place_enemy(2, 320, 240, 20, 0, 1, c.hp2);
        combat.update_enemies();
        SCOPED_TRACE(testing::Message() << "count " << c.count << " hp " << c.hp1 << ", " << c.hp2);
        EXPECT_EQ(w.combat_active, c.want_active);
    }
}

TEST_F(CombatPhase, OutsideCombatNothingIsCountedOrDrawn) {
    start_wave(1);
    w.combat_active = 0;
    w.live_enemies = 4;
    w.enemy_behind = 1;
    place_enemy(1, 320, 240, 20);
    combat.update_enemies();
    EXPECT_EQ(w.live_enemies, 4);
    EXPECT_EQ(w.enemy_behind, 1);
    EXPECT_EQ(w.combat_active, 0);
    EXPECT_FLOAT_EQ(w.enemy_x[1], 320);
    EXPECT_EQ(lit_pixels(), 0);
}

using AttackRoll = CombatStep;

// Each live craft draws its attack roll even with no wingmen: a ground
// target draws nothing else, so the program's next number is the mirror's
// second.
TEST_F(AttackRoll, DrawsOneNumberPerLiveCraftEvenWithNoWingmen) {
    start_wave(2);
    w.ground_target = 2;
    w.wingman_count = 0;
    place_enemy(1, 320, 240, 20);
    place_enemy(2, 320, 240, 20, 0, 1, 0);
    combat.update_enemies();
    mirror.next();
    EXPECT_EQ(combat.random_unit(), mirror.next());
    EXPECT_EQ(w.wingman_hit, -1);
}

TEST_F(AttackRoll, StrikesALiveWingmanNowAndThenButNeverALostOne) {
    struct Case {
        float hp;
        bool want_hit;
    };
    for (const Case c : {Case{30, true}, Case{0, false}}) {
        start_wave(1);
        w.ground_target = 2;
        w.hud_on = 0;
        w.wingman_count = 1;
        w.wingman_hp[1] = c.hp;
        w.wingman_hit = -1;
        int frames = 0;
        for (; frames < 1000 && w.wingman_hit == -1; ++frames) {
            place_enemy(1, 320, 240, 20);
            combat.update_enemies();
        }
        EXPECT_EQ(w.wingman_hit != -1, c.want_hit) << "hp " << c.hp;
        if (c.want_hit) {
            EXPECT_EQ(w.wingman_hit, 1);
        }
    }
}

}  // namespace
}  // namespace vx::test
