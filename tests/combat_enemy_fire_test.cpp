// Enemy fire and damage to the player: who fires and when, the enemy shot
// list, the hit window, the hit from behind, damage, death and the flash.
#include <string>

#include "combat_step_fixture.h"
#include "test_support.h"

namespace vx::test {
namespace {

using EnemyFire = CombatStep;

// Only a steady craft that is still far away and alive fires.
TEST_F(EnemyFire, OnlySteadyFarLiveCraftFire) {
    struct Case {
        float vx, vy, size, hp;
        bool fires;
    };
    const Case cases[] = {
        {0, 0, 20, 15, true},   {0, 3.9f, 20, 15, true}, {0, -4, 20, 15, false}, {-9.9f, 0, 20, 15, true},
        {10, 0, 20, 15, false}, {0, 0, 39.9f, 15, true}, {0, 0, 40, 15, false},  {0, 0, 20, 0, false},
    };
    for (const Case& c : cases) {
        start_wave(1);
        w.enemy_shots_active = 0;
        w.enemy_shot_last = 0;
        w.enemy_fire_delay[1] = 0;
        place_enemy(1, 320, 240, c.size, c.vx, c.vy, c.hp);
        combat.enemy_fire();
        EXPECT_EQ(w.enemy_shots_active == 1, c.fires)
            << "vx " << c.vx << " vy " << c.vy << " size " << c.size << " hp " << c.hp;
    }
}

// Every third frame a pair: the first into the empty list takes entries 0
// and 1, later ones are appended.
TEST_F(EnemyFire, FiresAPairEveryThirdFrame) {
    start_wave(1);
    place_enemy(1, 320, 240, 20, 0, 0);
    std::string lasts;
    for (int frame = 0; frame < 7; ++frame) {
        combat.enemy_fire();
        lasts += std::to_string(static_cast<int>(w.enemy_shot_last));
    }
    EXPECT_EQ(lasts, "1113335");
    EXPECT_FLOAT_EQ(w.eshot_dx[0], -0.1f * 1.075f * 1.075f * 1.075f * 1.075f * 1.075f * 1.075f * 1.075f);
    EXPECT_GT(w.eshot_dx[1], 0);
}

TEST_F(EnemyFire, ListHoldsFortyOneShots) {
    start_wave(1);
    place_enemy(1, 320, 240, 20, 0, 0);
    w.enemy_shots_active = 1;
    w.enemy_shot_last = 39;
    for (int i = 0; i <= 39; ++i) {
        w.eshot_x[i] = 320;
        w.eshot_y[i] = 240;
        w.eshot_scale[i] = 0.1f;
    }
    combat.enemy_fire();
    EXPECT_EQ(w.enemy_shot_last, 40);
    EXPECT_FLOAT_EQ(w.eshot_dx[40], -0.1f * 1.075f);  // the left shot only
}

class EnemyShotFlight : public CombatStep {
protected:
    void one_shot(float x, float y, float s, float dx = 0) {
        w.enemy_shots_active = 1;
        w.enemy_shot_last = 0;
        w.eshot_x[0] = x;
        w.eshot_y[0] = y;
        w.eshot_scale[0] = s;
        w.eshot_dx[0] = dx;
    }
};

// A shot hits once it has grown past size 2 inside the central window; past
// size 2 outside it, it has missed and is removed.
TEST_F(EnemyShotFlight, HitsOnlyGrownInsideTheWindow) {
    struct Case {
        float x, y, s;
        float want_hit;
        bool stays;
    };
    const Case cases[] = {
        {320, 240, 1.95f, 1, false},  // grows to 2.05 in the window
        {320, 240, 1.9f, 0, true},  // 1.995: still coming
        {50, 240, 1.95f, 0, false},  // passed by on the left
        {320, 430, 1.95f, 0, false},  // passed by below
        {530, 240, 1.95f, 1, false},  // 535.25 after the drift: inside
        {539, 240, 1.95f, 0, false},  // 544.5: outside
    };
    for (const Case& c : cases) {
        one_shot(c.x, c.y, c.s);
        w.player_hit = 0;
        combat.move_enemy_shots();
        SCOPED_TRACE(testing::Message() << "shot at " << c.x << ", " << c.y << " size " << c.s);
        EXPECT_EQ(w.player_hit, c.want_hit);
        EXPECT_EQ(w.enemy_shots_active == 1, c.stays);
    }
}

TEST_F(EnemyShotFlight, ShotsDriftFromTheCentreAndFollowTheTurn) {
    one_shot(400, 200, 0.1f, 0.1f);
    w.turn_x = 6;
    w.turn_y = -8;
    combat.move_enemy_shots();
    const float x = 400 + 0.1f;
    EXPECT_FLOAT_EQ(w.eshot_x[0], x + (x - 320) / 40 + 2);
    EXPECT_FLOAT_EQ(w.eshot_y[0], 200 - 1 - 2);
    EXPECT_FLOAT_EQ(w.eshot_scale[0], 0.105f);
    EXPECT_FLOAT_EQ(w.eshot_dx[0], 0.1075f);
    EXPECT_EQ(screen.read_pixel(w.eshot_x[0], w.eshot_y[0]), 10);  // the glowing diamond
}

// Removing a shot moves the later ones down; when the list runs empty only
// the upper-left quarter of the screen is cleared.
TEST_F(EnemyShotFlight, RemovalShiftsTheListAndEmptyingClearsOnlyTheUpperLeftQuarter) {
    w.enemy_shots_active = 1;
    w.enemy_shot_last = 2;
    const float xs[] = {300, 50, 340};
    for (int i = 0; i <= 2; ++i) {
        w.eshot_x[i] = xs[i];
        w.eshot_y[i] = 240;
        w.eshot_scale[i] = i == 1 ? 1.95f : 0.5f;
    }
    combat.move_enemy_shots();
    EXPECT_EQ(w.enemy_shot_last, 1);
    EXPECT_NEAR(w.eshot_x[1], 340.5f, 0.01f);

    one_shot(50, 240, 1.95f);
    screen.fill_box(0, 0, 639, 479, 3);
    combat.move_enemy_shots();
    EXPECT_EQ(w.enemy_shots_active, 0);
    EXPECT_EQ(w.enemy_shot_last, 0);
    EXPECT_EQ(screen.read_pixel(100, 100), 0);
    EXPECT_EQ(screen.read_pixel(319, 199), 0);
    EXPECT_EQ(screen.read_pixel(320, 199), 3);
    EXPECT_EQ(screen.read_pixel(100, 300), 3);
}

TEST(EnemyFireSound, PairIntoTheEmptyListIsSilentLaterPairsSound) {
    GameFolder folder;
    std::istringstream script;
    std::ostringstream out, err;
    HeadlessHost host{script, out, err, seeded_options()};
    CombatProgram combat{host};
    combat.fm.load_fm_effects();
    World& w = combat.world;
    w.sound = 1;
    w.turn_x = 0;
    w.turn_y = 0;
    w.waypoint_index = 1;
    w.enemies_at_waypoint[1] = 1;
    w.enemy_hp[1] = 15;
    w.enemy_x[1] = 320;
    w.enemy_y[1] = 240;
    w.enemy_size[1] = 20;
    combat.enemy_fire();
    EXPECT_TRUE(host.sound_events().empty());
    for (int frame = 0; frame < 3; ++frame) combat.enemy_fire();
    EXPECT_EQ(host.sound_events(), (std::vector<std::string>{"fm 5", "fm 11"}));
}

using PlayerDamage = CombatStep;

// Slow, with a fighter off screen, more than one live enemy, in combat: hit
// from behind in about one frame of 57. Above speed 2500 never, and then no
// number is drawn.
TEST_F(PlayerDamage, HitFromBehindNeedsASlowFighterAndEnemiesAround) {
    struct Case {
        float speed, behind, live, active;
        bool hits;
    };
    const Case cases[] = {
        {2500, 1, 2, 1, true},  {2550, 1, 2, 1, false}, {1000, 0, 2, 1, false},
        {1000, 1, 1, 1, false}, {1000, 1, 5, 0, false},
    };
    for (const Case& c : cases) {
        w.speed = c.speed;
        w.enemy_behind = c.behind;
        w.live_enemies = c.live;
        w.combat_active = c.active;
        int hits = 0;
        for (int frame = 0; frame < 2000; ++frame) {
            w.player_hit = 0;
            combat.hit_from_behind();
            hits += w.player_hit == 1;
        }
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " behind " << c.behind << " live " << c.live);
        if (c.hits) {
            EXPECT_GT(hits, 10);
            EXPECT_LT(hits, 80);
        } else {
            EXPECT_EQ(hits, 0);
        }
    }
}

TEST_F(PlayerDamage, AboveSpeed2500NoNumberIsDrawn) {
    w.speed = 2550;
    combat.hit_from_behind();
    EXPECT_EQ(combat.random_unit(), mirror.next());
}

// A hit knocks the fighter about, flashes the background and takes up to 3
// shield points; the pilot dies only below zero, not at zero.
TEST_F(PlayerDamage, HitKnocksFlashesAndDrainsAndOnlyBelowZeroKills) {
    struct Case {
        float margin;  // shields beyond what this hit takes
        bool dies;
    };
    for (const Case c : {Case{0, false}, Case{-0.001f, true}, Case{1, false}}) {
        Random next = mirror;
        const float knock_x = 100 * next.next() - 50;
        const float knock_y = 100 * next.next() - 50;
        const float taken = 3 * next.next();
        w.shields = taken + c.margin;
        w.player_hit = 1;
        w.hit_flash = 0;
        const bool dead = combat.damage_player();
        mirror = next;
        SCOPED_TRACE(testing::Message() << "margin " << c.margin);
        EXPECT_EQ(dead, c.dies);
        EXPECT_FLOAT_EQ(w.turn_x, knock_x);
        EXPECT_FLOAT_EQ(w.turn_y, knock_y);
        EXPECT_EQ(w.hit_flash, 30);
        EXPECT_EQ(w.player_hit, 0);
    }
}

TEST_F(PlayerDamage, NoHitChangesNothingButTheFlagIsReset) {
    w.player_hit = 0;
    w.shields = 12;
    w.turn_x = 7;
    EXPECT_FALSE(combat.damage_player());
    EXPECT_EQ(w.shields, 12);
    EXPECT_EQ(w.turn_x, 7);
    EXPECT_EQ(combat.random_unit(), mirror.next());
}

TEST_F(PlayerDamage, FromFullShieldsTenHitsNeverKill) {
    w.shields = 30;
    for (int hit = 0; hit < 10; ++hit) {
        w.player_hit = 1;
        ASSERT_FALSE(combat.damage_player()) << "hit " << hit;
    }
    EXPECT_GE(w.shields, 0);
    EXPECT_LT(w.shields, 30);
}

// The background flashes blue 30, 28, ... 2 and stays at blue 2.
TEST_F(PlayerDamage, HitFlashFadesAndLeavesBlueTwo) {
    w.hit_flash = 30;
    combat.fade_hit_flash();
    EXPECT_EQ(screen.palette()[0], (Rgb6{0, 0, 30}));
    EXPECT_EQ(w.hit_flash, 28);
    for (int frame = 0; frame < 20; ++frame) combat.fade_hit_flash();
    EXPECT_EQ(w.hit_flash, 0);
    EXPECT_EQ(screen.palette()[0], (Rgb6{0, 0, 2}));
}

}  // namespace
}  // namespace vx::test
