// The player's guns: trigger timing, the shot list, hit tests on enemy craft
// and wingmen, damage, sparks and explosions.
#include <string>

#include "combat_step_fixture.h"
#include "test_support.h"

namespace vx::test {
namespace {

using Trigger = CombatStep;

// 'H' a frame with the trigger held, '.' released; the volleys expected
// after each frame.
TEST_F(Trigger, HeldTriggerFiresOnItsFourthFrameAndEveryFourthAfter) {
    struct Case {
        const char* frames;
        const char* want_volleys;
    };
    const Case cases[] = {
        {".HHHHHHHHH", "0000111122"},
        {".HHH.HHHH", "000000001"},  // a released frame starts the count again
        {"HHH", "111"},  // from the start value 0 the first held frame fires
    };
    for (const Case& c : cases) {
        w.fire_delay = 0;
        w.volleys_fired = 0;
        const std::string frames = c.frames;
        std::string volleys;
        for (const char f : frames) {
            w.mouse_button = f == 'H' ? 1 : 0;
            combat.fire_guns();
            volleys += std::to_string(static_cast<int>(w.volleys_fired));
        }
        EXPECT_EQ(volleys, c.want_volleys) << c.frames;
    }
}

TEST_F(Trigger, JoystickFireCountsAsHeldAndTheRightButtonDoesNot) {
    struct Case {
        std::int16_t mouse_button;
        float joy_fire_frames;
        float want_volleys;
    };
    for (const Case c : {Case{0, 2, 1}, Case{2, 0, 0}, Case{3, 0, 0}, Case{1, 0, 1}}) {
        w.fire_delay = 0;
        w.volleys_fired = 0;
        w.mouse_button = c.mouse_button;
        w.joy_fire_frames = c.joy_fire_frames;
        combat.fire_guns();
        EXPECT_EQ(w.volleys_fired, c.want_volleys) << "button " << c.mouse_button;
    }
}

class Volley : public CombatStep {
protected:
    Volley() {
        w.player_shots_active = 0;
        w.player_shot_last = 0;
        w.mouse_button = 1;
    }
    void fire_one_volley() {
        w.fire_delay = 0;
        combat.fire_guns();
    }
};

TEST_F(Volley, PairIntoAnEmptyListGivesTwoShotsFromTheMuzzles) {
    fire_one_volley();
    EXPECT_EQ(w.player_shots_active, 1);
    EXPECT_EQ(w.player_shot_last, 1);
    EXPECT_EQ(w.shot_x[0], -30);
    EXPECT_EQ(w.shot_x[1], 670);
    for (int i = 0; i <= 1; ++i) {
        EXPECT_EQ(w.shot_y[i], 280);
        EXPECT_EQ(w.shot_scale[i], 1);
        EXPECT_EQ(w.shot_aim_x[i], 320);
        EXPECT_EQ(w.shot_aim_y[i], 240);
    }
    fire_one_volley();
    EXPECT_EQ(w.player_shot_last, 3);
    EXPECT_EQ(w.shot_x[3], 670);
}

// Twin guns add the outer pair and cost 0.2 shields a volley, but never take
// the shields below 0.1.
TEST_F(Volley, TwinGunsCostShieldsButNeverBelowATenth) {
    struct Case {
        float shields, want;
    };
    for (const Case c : {Case{30, 29.8f}, Case{0.25f, 0.1f}, Case{0.1f, 0.1f}}) {
        w.player_shots_active = 0;
        w.player_shot_last = 0;
        w.twin_guns = 1;
        w.shields = c.shields;
        fire_one_volley();
        EXPECT_FLOAT_EQ(w.shields, c.want) << "from " << c.shields;
        EXPECT_EQ(w.player_shot_last, 3);
        EXPECT_EQ(w.shot_x[2], -150);
        EXPECT_EQ(w.shot_x[3], 790);
    }
}

TEST_F(Volley, AFullListTakesNoMoreShotsButTheVolleyStillCountsAndCosts) {
    w.player_shots_active = 1;
    w.player_shot_last = 40;
    w.twin_guns = 1;
    w.shields = 10;
    w.shot_x[40] = 123;
    fire_one_volley();
    EXPECT_EQ(w.player_shot_last, 40);
    EXPECT_EQ(w.shot_x[40], 123);
    EXPECT_EQ(w.volleys_fired, 1);
    EXPECT_FLOAT_EQ(w.shields, 9.8f);
}

TEST_F(Volley, ThirdShotOfAlmostFullListIsDropped) {
    w.player_shots_active = 1;
    w.player_shot_last = 39;
    fire_one_volley();
    EXPECT_EQ(w.player_shot_last, 40);
    EXPECT_EQ(w.shot_x[40], -30);
}

// Only shots that leave the guns count as fired: two a volley, four with
// twin guns, none once the list is full.
TEST_F(Volley, ShotsFiredCountWhatTheListTakes) {
    struct Case {
        float active, last, twin_guns, want_fired;
    };
    const Case cases[] = {
        {0, 0, 0, 2},  // an empty list takes the pair
        {1, 5, 0, 2},  {0, 0, 1, 4},  // twin guns
        {1, 39, 0, 1},  // the second shot of the pair is dropped
        {1, 37, 1, 3}, {1, 40, 1, 0},  // a full list: the volley counts, its shots do not
    };
    for (const Case& c : cases) {
        w.player_shots_active = c.active;
        w.player_shot_last = c.last;
        w.twin_guns = c.twin_guns;
        w.shields = 30;
        w.volleys_fired = 0;
        w.player_shots_fired = 0;
        fire_one_volley();
        EXPECT_EQ(w.volleys_fired, 1);
        EXPECT_EQ(w.player_shots_fired, c.want_fired) << "last " << c.last << " twin " << c.twin_guns;
    }
}

class ShotFlight : public CombatStep {
protected:
    ShotFlight() {
        w.player_shots_active = 0;
        w.player_shot_last = 0;
        combat.add_player_shot_pair(-30, 670);
    }
    // Moves the shots until enemy_hit is set; the number of moves, or 0.
    int moves_until_enemy_hit(int most) {
        for (int n = 1; n <= most; ++n) {
            combat.move_player_shots();
            if (w.enemy_hit != -1) return n;
        }
        return 0;
    }
};

// A shot passes in front of a far craft: it hits only once its size is
// below a hundredth of the craft's.
TEST_F(ShotFlight, ShotHitsAFarCraftOnlyWhenOldEnough) {
    struct Case {
        float size;
        float combat_active;
        int want_moves;
    };
    const Case cases[] = {{2, 1, 31}, {2.5f, 1, 29}, {2, 0, 0}};
    for (const Case& c : cases) {
        w.player_shots_active = 0;
        w.player_shot_last = 0;
        combat.add_player_shot_pair(-30, 670);
        start_wave(1);
        w.combat_active = c.combat_active;
        w.enemy_hit = -1;
        place_enemy(1, 320, 240, c.size);
        EXPECT_EQ(moves_until_enemy_hit(40), c.want_moves) << "size " << c.size;
    }
}

// Each of the player's shots that strikes an enemy craft counts once, also
// when two strike in one frame (the damage step then takes one hit); a shot
// that strikes a wingman or burns out does not count.
TEST_F(ShotFlight, OwnShotsThatStruckAnEnemyAreCounted) {
    struct Case {
        const char* name;
        float enemy_size;
        bool wingman_in_the_way;
        float want_struck;
    };
    const Case cases[] = {
        {"both shots of the pair on one craft", 2, false, 2},
        {"a craft too small to be hit", 0.5f, false, 0},
        {"the left shot on a wingman first", 2, true, 1},
    };
    for (const Case& c : cases) {
        w.player_shots_active = 0;
        w.player_shot_last = 0;
        w.player_shots_hit = 0;
        combat.add_player_shot_pair(-30, 670);
        start_wave(1);
        place_enemy(1, 320, 240, c.enemy_size);
        w.wingman_count = c.wingman_in_the_way ? 1 : 0;
        place_wingman(1, 40, 272, 20, 0, 10);
        for (int n = 0; n < 40; ++n) {
            combat.move_player_shots();
            w.enemy_hit = -1;
            w.wingman_hit = -1;
        }
        EXPECT_EQ(w.player_shots_hit, c.want_struck) << c.name;
        EXPECT_EQ(w.player_shots_active, 0) << c.name;  // every shot is gone
    }
}

TEST_F(ShotFlight, ShotsBurnOutOnTheirThirtySeventhMove) {
    for (int n = 1; n <= 36; ++n) combat.move_player_shots();
    EXPECT_EQ(w.player_shots_active, 1);
    EXPECT_EQ(w.player_shot_last, 1);
    combat.move_player_shots();
    EXPECT_EQ(w.player_shots_active, 0);
    EXPECT_EQ(w.player_shot_last, 0);
    EXPECT_EQ(lit_pixels(), 0);  // every streak was erased
}

// A lone shot left in the list goes on flying.
TEST_F(ShotFlight, LoneShotKeepsMoving) {
    w.player_shot_last = 0;
    const float x = w.shot_x[0];
    combat.move_player_shots();
    EXPECT_NE(w.shot_x[0], x);
}

TEST_F(ShotFlight, ShotsFollowTheTurnAndAreDrawnAsStreaks) {
    w.turn_x = 30;
    w.turn_y = -20;
    combat.move_player_shots();
    EXPECT_FLOAT_EQ(w.shot_x[0], -30 + 70 + 10);
    EXPECT_FLOAT_EQ(w.shot_y[0], 280 - 8 - 5);
    EXPECT_FLOAT_EQ(w.shot_aim_x[0], 330);
    EXPECT_FLOAT_EQ(w.shot_aim_y[0], 235);
    EXPECT_FLOAT_EQ(w.shot_scale[0], 0.88f);
    EXPECT_GT(pixels_of(10), 0);
    EXPECT_GT(pixels_of(6), 0);
}

// Friendly fire: a shot over a wingman hits it at any size, outside combat.
TEST_F(ShotFlight, ShotOverAWingmanHitsItEvenOutsideCombat) {
    w.wingman_count = 1;
    place_wingman(1, 40, 272, 20, 0, 10);
    combat.move_player_shots();
    EXPECT_EQ(w.wingman_hit, 1);
    EXPECT_EQ(w.player_shot_last, 0);  // the hitting shot is gone, its partner flies on
    EXPECT_FLOAT_EQ(w.shot_x[0], 670 - 70);

    combat.damage_wingman();
    EXPECT_LT(w.wingman_hp[1], 30);
    EXPECT_GE(w.wingman_hp[1], 29);
    EXPECT_EQ(w.wingman_hit, -1);
    EXPECT_EQ(w.spark_last, 10);
    EXPECT_EQ(w.spark_origin_x[1], 40);
}

TEST_F(ShotFlight, AWingmanWithNoVerticalMotionCannotBeHit) {
    w.wingman_count = 1;
    place_wingman(1, 40, 272, 20, 0, 0);
    combat.move_player_shots();
    EXPECT_EQ(w.wingman_hit, -1);
}

using Damage = CombatStep;

TEST_F(Damage, EnemyLosesUpToTwoHitPointsAndDiesBelowZero) {
    struct Case {
        float extra_hp;  // hit points beyond what this hit takes
        float want_kills;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{-0.5f, 1}}) {
        Random next = mirror;
        const float taken = 2 * next.next();
        start_wave(1);
        w.kills = 0;
        w.hits = 0;
        w.explosion_state = 0;
        w.spark_last = 0;
        place_enemy(1, 300, 200, 20, 0, 1, taken + c.extra_hp);
        w.enemy_hit = 1;
        combat.damage_enemy();
        mirror = next;
        for (int i = 0; i < 30; ++i) mirror.next();  // the sparks' numbers
        SCOPED_TRACE(testing::Message() << "extra hp " << c.extra_hp);
        EXPECT_EQ(w.kills, c.want_kills);
        EXPECT_EQ(w.hits, 1);
        EXPECT_EQ(w.player_shots_hit, 0);  // counted where a player's shot strikes, not here
        EXPECT_EQ(w.enemy_hit, -1);
        EXPECT_EQ(w.spark_last, 10);
        if (c.want_kills == 1) {
            EXPECT_EQ(w.enemy_hp[1], 0);
            EXPECT_EQ(w.explosion_state, 1);
            EXPECT_EQ(w.exploding_index, 1);
        } else {
            EXPECT_FLOAT_EQ(w.enemy_hp[1], 1);
            EXPECT_EQ(w.explosion_state, 0);
        }
    }
}

TEST_F(Damage, AHitGroundTargetStopsItsVerticalExtent) {
    struct Case {
        float ground_target, first_wave, want_vy;
    };
    for (const Case c : {Case{2, 1, 0}, Case{1, 1, 0}, Case{1, 2, 7}, Case{0, 1, 7}}) {
        start_wave(1);
        w.ground_target = c.ground_target;
        w.enemies_at_waypoint[1] = c.first_wave;
        place_enemy(1, 300, 200, 20, 0, 7);
        w.enemy_hit = 1;
        combat.damage_enemy();
        EXPECT_EQ(w.enemy_vy[1], c.want_vy) << "ground target " << c.ground_target;
    }
}

TEST_F(Damage, NoHitNoDamage) {
    start_wave(1);
    place_enemy(1, 300, 200, 20);
    combat.damage_enemy();
    combat.damage_wingman();
    EXPECT_EQ(w.enemy_hp[1], 15);
    EXPECT_EQ(w.hits, 0);
    EXPECT_EQ(w.sparks_active, 0);
    EXPECT_EQ(combat.random_unit(), mirror.next());
}

TEST_F(Damage, WingmanExplodesWhenItsHitPointsRunOut) {
    w.wingman_count = 2;
    place_wingman(2, 200, 300, 30, 0, 0, 0.0001f);
    w.wingman_hit = 2;
    combat.damage_wingman();
    EXPECT_EQ(w.wingman_hp[2], 0);
    EXPECT_EQ(w.exploding_index, 2);
    EXPECT_EQ(w.exploding_is_wingman, 1);
    EXPECT_EQ(w.explosion_state, 1);
    EXPECT_EQ(w.kills, 0);
}

using Sparks = CombatStep;

// Sparks come ten at a time; a list holding more than 480 takes no more,
// but the hit still does its damage.
TEST_F(Sparks, ListStopsGrowingPast480) {
    struct Case {
        float spark_last, want_last;
    };
    for (const Case c : {Case{0, 10}, Case{480, 490}, Case{481, 481}}) {
        start_wave(1);
        place_enemy(1, 300, 200, 20);
        w.spark_last = c.spark_last;
        w.sparks_active = 0;
        w.enemy_hit = 1;
        combat.damage_enemy();
        SCOPED_TRACE(testing::Message() << "from " << c.spark_last);
        EXPECT_EQ(w.spark_last, c.want_last);
        EXPECT_EQ(w.sparks_active, 1);
        EXPECT_LT(w.enemy_hp[1], 15);
        EXPECT_EQ(w.enemy_hit, -1);
    }
}

TEST_F(Sparks, SparksStartAroundTheImpactWithinATenthOfTheSize) {
    combat.add_sparks(300, 200, 50);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_GE(w.spark_x[i], 295);
        EXPECT_LT(w.spark_x[i], 305);
        EXPECT_GE(w.spark_y[i], 195);
        EXPECT_LT(w.spark_y[i], 205);
        EXPECT_GT(w.spark_life[i], 9.5f);
        EXPECT_LE(w.spark_life[i], 10);
    }
}

// A spark is drawn while its life lasts, then erased and removed; the list
// is inactive once the last one is gone and nothing is left on the screen.
TEST_F(Sparks, SparksFadeAndAreRemovedAfterAboutFortyFrames) {
    combat.add_sparks(300, 200, 50);
    for (int n = 0; n < 34; ++n) combat.move_sparks();
    EXPECT_EQ(w.spark_last, 10);
    EXPECT_GT(lit_pixels(), 0);
    for (int n = 34; n < 41; ++n) combat.move_sparks();
    EXPECT_EQ(w.spark_last, 0);
    EXPECT_EQ(w.sparks_active, 0);
    EXPECT_EQ(lit_pixels(), 0);
}

using Explosion = CombatStep;

TEST_F(Explosion, StartsAtTheCraftAndRunsOneHundredAndOneFrames) {
    start_wave(1);
    place_enemy(1, 300, 200, 40, 2, -1);
    screen.fill_box(0, 0, 639, 479, 4);
    w.exploding_index = 1;
    w.explosion_state = 1;
    combat.start_explosion();
    EXPECT_EQ(w.explosion_state, 2);
    EXPECT_EQ(w.explosion_frames, 0);
    EXPECT_EQ(w.explosion_x, 300);
    EXPECT_EQ(w.explosion_y, 200);
    EXPECT_EQ(w.explosion_spread, 20);
    EXPECT_EQ(w.explosion_dx, 2);
    EXPECT_EQ(w.explosion_dy, -1);
    EXPECT_EQ(lit_pixels(), 0);  // the whole screen is cleared
    // The first piece spreads widest: 250 * 20 * 0.003 = 15 sideways.
    for (int i = 0; i <= 250; ++i) {
        ASSERT_LE(std::abs(w.debris_x[i] - 300), 15.01f);
        ASSERT_LE(std::abs(w.debris_y[i] - 200), 3.76f);
        ASSERT_GT(w.debris_colour[i], 3);
        ASSERT_LE(w.debris_colour[i], 5);
    }

    for (int n = 1; n <= 20; ++n) combat.advance_explosion();
    EXPECT_GT(lit_pixels(), 0);
    for (int n = 21; n <= 100; ++n) combat.advance_explosion();
    EXPECT_EQ(w.explosion_state, 2);
    combat.advance_explosion();
    EXPECT_EQ(w.explosion_state, 0);
    EXPECT_EQ(w.exploding_index, -1);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(Explosion, ACraftDestroyedDuringAnExplosionRestartsIt) {
    start_wave(2);
    place_enemy(1, 300, 200, 40);
    place_enemy(2, 500, 100, 30, 0, 1, 0.0001f);
    w.exploding_index = 1;
    w.explosion_state = 1;
    combat.start_explosion();
    for (int n = 0; n < 50; ++n) combat.advance_explosion();
    w.enemy_hit = 2;
    combat.damage_enemy();
    EXPECT_EQ(w.explosion_state, 1);
    combat.start_explosion();
    EXPECT_EQ(w.explosion_frames, 0);
    EXPECT_EQ(w.explosion_x, 500);
    EXPECT_EQ(w.explosion_spread, 15);
}

TEST_F(Explosion, AWingmansExplosionStartsAtTheWingman) {
    place_wingman(3, 100, 150, 24, 1, 2);
    w.exploding_index = 3;
    w.exploding_is_wingman = 1;
    w.explosion_state = 1;
    combat.start_explosion();
    EXPECT_EQ(w.explosion_x, 100);
    EXPECT_EQ(w.explosion_y, 150);
    EXPECT_EQ(w.explosion_spread, 12);
    EXPECT_EQ(w.explosion_dx, 1);
    EXPECT_EQ(w.exploding_is_wingman, 0);
}

TEST(ExplosionSound, DigitisedWithFullSoundFmWithFmOnly) {
    GameFolder folder;
    struct Case {
        float sound;
        std::vector<std::string> want;
    };
    const Case cases[] = {{0, {}}, {1, {"fm 1"}}};
    for (const Case& c : cases) {
        std::istringstream script;
        std::ostringstream out, err;
        HeadlessHost host{script, out, err, seeded_options()};
        CombatProgram combat{host};
        combat.fm.load_fm_effects();
        combat.world.sound = c.sound;
        combat.world.exploding_index = 1;
        combat.start_explosion();
        EXPECT_EQ(host.sound_events(), c.want) << "sound " << c.sound;
    }
}

TEST_F(CombatStep, GunSightTicksAndChevrons) {
    combat.draw_gun_sight();
    EXPECT_EQ(screen.read_pixel(310, 240), 10);
    EXPECT_EQ(screen.read_pixel(314, 240), 6);
    EXPECT_EQ(screen.read_pixel(320, 249), 10);
    EXPECT_EQ(screen.read_pixel(320, 240), 0);
    EXPECT_EQ(screen.read_pixel(320, 220), 15);
    EXPECT_EQ(screen.read_pixel(320, 219), 14);
    EXPECT_EQ(screen.read_pixel(342, 240), 14);
}

}  // namespace
}  // namespace vx::test
