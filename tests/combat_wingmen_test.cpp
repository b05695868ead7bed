// Wingmen: formation flight, size limits, the chase and its targets, the end
// of the wave for the wingmen, their shots and the hits those shots make.
#include <cmath>

#include "combat_step_fixture.h"

namespace vx::test {
namespace {

class WingmanMotion : public CombatStep {
protected:
    // Only wingman j flies; the ones before it are lost.
    void fly_only(int j, float x, float y, float size) {
        w.wingman_count = static_cast<float>(j);
        for (int k = 1; k < j; ++k) w.wingman_hp[k] = 0;
        place_wingman(j, x, y, size);
    }
};

// Out of combat each wingman heads for its formation place at a twentieth of
// the way per frame, but never faster than half its size.
TEST_F(WingmanMotion, FormationStepIsLimitedByHalfTheSize) {
    struct Case {
        int j;
        float x, y, size;
        float want_x, want_y;
    };
    const Case cases[] = {
        {1, 240, 600, 20, 240, 590},  // 13 wanted, 10 allowed
        {1, 600, 340, 20, 590, 340}, {2, 340, 360, 40, 340, 360},  // already in place
        {3, 440, 480, 40, 440, 475}, {3, 0, 0, 40, 20, 19},
    };
    for (const Case& c : cases) {
        fly_only(c.j, c.x, c.y, c.size);
        w.combat_active = 0;
        w.hud_on = 0;
        combat.update_wingmen();
        SCOPED_TRACE(testing::Message() << "wingman " << c.j << " at " << c.x << ", " << c.y);
        EXPECT_FLOAT_EQ(w.wingman_x[c.j], c.want_x);
        EXPECT_FLOAT_EQ(w.wingman_y[c.j], c.want_y);
    }
}

TEST_F(WingmanMotion, SizeGrowsOutOfCombatWithinItsLimits) {
    struct Case {
        int j;
        float size, want;
    };
    const Case cases[] = {{1, 30, 30.3f}, {1, 40, 40}, {3, 2, 9}, {1, 5, 11}};
    for (const Case& c : cases) {
        fly_only(c.j, 240, 340, c.size);
        w.combat_active = 0;
        combat.update_wingmen();
        EXPECT_FLOAT_EQ(w.wingman_size[c.j], c.want) << "wingman " << c.j << " size " << c.size;
    }
}

TEST_F(WingmanMotion, HitPointsRecoverUpToThirty) {
    for (const auto& [hp, want] : {std::pair{10.0f, 10.01f}, std::pair{29.995f, 30.0f}}) {
        fly_only(1, 240, 340, 20);
        w.wingman_hp[1] = hp;
        combat.update_wingmen();
        EXPECT_FLOAT_EQ(w.wingman_hp[1], want);
    }
}

TEST_F(WingmanMotion, ALostWingmanIsNeitherMovedNorDrawn) {
    fly_only(1, 240, 600, 20);
    w.wingman_hp[1] = 0;
    combat.update_wingmen();
    EXPECT_FLOAT_EQ(w.wingman_y[1], 600);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(WingmanMotion, ALiveWingmanIsDrawnWithItsOverlays) {
    fly_only(1, 240, 300, 30);  // climbing into place at 2 a frame
    combat.update_wingmen();
    EXPECT_GT(pixels_of(3), 0);  // body
    EXPECT_GT(pixels_of(14) + pixels_of(15), 0);  // exhaust
    EXPECT_EQ(screen.read_pixel(w.wingman_blip_x[1], w.wingman_blip_y[1]), 11);  // radar blip
    const float h = w.wingman_bracket_half[1];
    EXPECT_EQ(screen.read_pixel(w.wingman_bracket_x[1] - h, w.wingman_bracket_y[1] - h), 11);
}

class WingmanChase : public CombatStep {
protected:
    WingmanChase() {
        start_wave(3);
        place_enemy(1, 100, 100, 25);
        place_enemy(2, 600, 100, 25);
        place_enemy(3, 320, 400, 25);
        w.wingmen_target = 1;
        w.wingman_count = 2;
        w.hud_on = 0;
        place_wingman(1, 0, 0, 20, 0, 0, 0);  // lost
        place_wingman(2, 320, 240, 20);
    }
};

// Wingman 2 goes for enemy 2, or for the common target when enemy 2 is
// destroyed; the velocity is set for the next frame and held at half the size.
TEST_F(WingmanChase, ChasesItsOwnEnemyOrFallsBackToTheCommonTarget) {
    struct Case {
        float enemy2_hp;
        float want_vx, want_vy;
    };
    const Case cases[] = {{15, 10, -7}, {0, -10, -7}};
    for (const Case& c : cases) {
        w.enemy_hp[2] = c.enemy2_hp;
        place_wingman(2, 320, 240, 20);
        combat.update_wingmen();
        SCOPED_TRACE(testing::Message() << "enemy 2 hp " << c.enemy2_hp);
        EXPECT_FLOAT_EQ(w.wingman_x[2], 320);  // moved by last frame's velocity, 0
        EXPECT_FLOAT_EQ(w.wingman_vx[2], c.want_vx);
        EXPECT_FLOAT_EQ(w.wingman_vy[2], c.want_vy);
        EXPECT_FLOAT_EQ(w.wingman_size[2], 20 * 0.98f);  // enemy size / 2.5 is smaller: shrink
    }
}

TEST_F(WingmanChase, SizeFollowsALargerTargetAtOnce) {
    w.enemy_size[2] = 60;
    combat.update_wingmen();
    EXPECT_FLOAT_EQ(w.wingman_size[2], 24);
}

TEST_F(WingmanChase, CommonTargetMovesOnPastADestroyedEnemy) {
    w.enemy_hp[1] = 0;
    combat.update_wingmen();
    EXPECT_EQ(w.wingmen_target, 2);
    EXPECT_EQ(w.combat_active, 1);
}

// Past the last enemy the fight is over for the wingmen: back to formation,
// target 1, shots dropped.
TEST_F(WingmanChase, PassingTheLastEnemyEndsTheFight) {
    start_wave(1);
    w.enemy_hp[1] = 0;
    w.wingman_shot_count = 5;
    combat.update_wingmen();
    EXPECT_EQ(w.combat_active, 0);
    EXPECT_EQ(w.wingmen_target, 1);
    EXPECT_EQ(w.wingman_shot_count, 0);
    EXPECT_FLOAT_EQ(w.wingman_vx[2], (340 - 320) / 20.0f);
    EXPECT_FLOAT_EQ(w.wingman_vy[2], (360 - 240) / 20.0f);
    EXPECT_FLOAT_EQ(w.wingman_size[2], 20 * 0.98f * 1.04f);
}

class WingmanShots : public CombatStep {
protected:
    WingmanShots() {
        start_wave(1);
        place_enemy(1, 600, 100, 25);
        w.wingmen_target = 1;
        w.wingman_count = 1;
        place_wingman(1, 100, 100, 20);
    }

    // Fires until a shot is made (the firing roll fails one time in ten).
    void fire_until_a_shot(int attempts = 50) {
        for (int i = 0; i < attempts && w.wingman_shot_count == 0; ++i) combat.fire_wingman_shots();
    }
};

// A shot covers a tenth of the way to its target per frame, at most 20
// pixels on each axis.
TEST_F(WingmanShots, StepIsATenthOfTheWayClampedToTwenty) {
    struct Case {
        float enemy_x, enemy_y;
        float want_dx, want_dy;
    };
    const Case cases[] = {{600, 100, 20, 0}, {150, 40, 5, -6}, {-400, 900, -20, 20}};
    for (const Case& c : cases) {
        w.wingman_shot_count = 0;
        place_enemy(1, c.enemy_x, c.enemy_y, 25);
        fire_until_a_shot();
        SCOPED_TRACE(testing::Message() << "toward " << c.enemy_x << ", " << c.enemy_y);
        ASSERT_EQ(w.wingman_shot_count, 1);
        EXPECT_FLOAT_EQ(w.wingman_shot_dx[1], c.want_dx);
        EXPECT_FLOAT_EQ(w.wingman_shot_dy[1], c.want_dy);
        EXPECT_FLOAT_EQ(w.wingman_shot_x[1], 100 + c.want_dx);  // moved in the same frame
        EXPECT_EQ(w.wingman_shot_life[1], 99);
    }
}

TEST_F(WingmanShots, NoMoreThanNinetyNineShots) {
    w.wingman_shot_count = 99;
    for (int i = 1; i <= 99; ++i) {
        w.wingman_shot_x[i] = -100;
        w.wingman_shot_y[i] = -100;
        w.wingman_shot_life[i] = 50;
    }
    for (int frame = 0; frame < 20; ++frame) {
        combat.fire_wingman_shots();
        ASSERT_EQ(w.wingman_shot_count, 99);
    }
    EXPECT_EQ(w.wingman_shot_life[100], 0);
}

TEST_F(WingmanShots, NoShotWithoutALiveShooterOrALiveTarget) {
    struct Case {
        float wingman_hp, enemy_hp, combat_active;
    };
    for (const Case c : {Case{0, 15, 1}, Case{30, 0, 1}, Case{30, 15, 0}}) {
        w.wingman_shot_count = 0;
        w.wingman_hp[1] = c.wingman_hp;
        w.enemy_hp[1] = c.enemy_hp;
        w.combat_active = c.combat_active;
        for (int i = 0; i < 30; ++i) combat.fire_wingman_shots();
        EXPECT_EQ(w.wingman_shot_count, 0) << "wingman hp " << c.wingman_hp << " enemy hp " << c.enemy_hp;
    }
}

// A burnt-out shot is erased and not drawn again; the shot after it takes its
// place and still moves this frame.
TEST_F(WingmanShots, BurntOutShotIsRemovedAndTheNextOneMovesOn) {
    w.wingman_shot_count = 2;
    w.wingman_shot_x[1] = 10;
    w.wingman_shot_y[1] = 10;
    w.wingman_shot_dx[1] = 3;
    w.wingman_shot_life[1] = 1;
    w.wingman_shot_x[2] = 20;
    w.wingman_shot_y[2] = 20;
    w.wingman_shot_dx[2] = 1;
    w.wingman_shot_life[2] = 50;
    screen.plot_pixel(10, 10, 8);
    combat.move_wingman_shots();
    EXPECT_EQ(w.wingman_shot_count, 1);
    EXPECT_FLOAT_EQ(w.wingman_shot_x[1], 21);
    EXPECT_EQ(w.wingman_shot_life[1], 49);
    EXPECT_EQ(screen.read_pixel(10, 10), 0);
    EXPECT_EQ(screen.read_pixel(13, 10), 0);
    EXPECT_GE(screen.read_pixel(21, 20), 6);
}

// A shot hits strictly inside the box of half-width size and half-height
// |vy| / 2; the last matching enemy wins, and the shot flies on.
TEST_F(WingmanShots, HitsStrictlyInsideTheCraftsBox) {
    struct Case {
        float shot_x, shot_y, enemy_vy;
        float want_hit;
    };
    const Case cases[] = {
        {300, 200, 4, 1}, {300, 202, 4, -1}, {290, 200, 4, -1}, {309.9f, 201.9f, 4, 1}, {300, 200, 0, -1},
    };
    for (const Case& c : cases) {
        place_enemy(1, 300, 200, 10, 0, c.enemy_vy);
        w.enemy_hit = -1;
        w.wingman_shot_count = 1;
        w.wingman_shot_x[1] = c.shot_x;
        w.wingman_shot_y[1] = c.shot_y;
        w.wingman_shot_life[1] = 50;
        combat.move_wingman_shots();
        EXPECT_EQ(w.enemy_hit, c.want_hit) << "shot at " << c.shot_x << ", " << c.shot_y << " vy " << c.enemy_vy;
        EXPECT_EQ(w.wingman_shot_count, 1);
    }
}

TEST_F(WingmanShots, LastMatchingEnemyWins) {
    start_wave(3);
    place_enemy(1, 300, 200, 10, 0, 4);
    place_enemy(2, 302, 200, 10, 0, 4);
    place_enemy(3, 302, 200, 10, 0, 4, 0);  // destroyed
    w.wingman_shot_count = 1;
    w.wingman_shot_x[1] = 301;
    w.wingman_shot_y[1] = 200;
    w.wingman_shot_life[1] = 50;
    combat.move_wingman_shots();
    EXPECT_EQ(w.enemy_hit, 2);
}

TEST_F(WingmanShots, WithNoWingmenNothingHappensNotEvenARandomDraw) {
    w.wingman_count = 0;
    w.wingman_shot_count = 1;
    w.wingman_shot_x[1] = 50;
    w.wingman_shot_life[1] = 50;
    combat.update_wingmen();
    EXPECT_FLOAT_EQ(w.wingman_shot_x[1], 50);
    EXPECT_EQ(combat.random_unit(), mirror.next());
}

}  // namespace
}  // namespace vx::test
