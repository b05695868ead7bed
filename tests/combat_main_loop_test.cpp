// Combat start-up, the order of the frame, frame pacing, the exit dialog and
// the death sequence.
#include <cmath>

#include "combat_fixture.h"

namespace vx::test {
namespace {

using Sounds = std::vector<std::string>;

// Drives a whole combat program on a recording host and checks what each call leaves behind: world
// values, palette, pixels, sounds and ticks. A test takes a program that is past start-up, sets
// world values or queues keys, and calls `run_frame`. The host calls `at_boundary` while the
// program is still inside a call, so a test can look at the screen or feed keys to a waiting
// dialog. `program_started_by` gives the name of the program a call hands over to, or an empty
// string if flight goes on. Hooks and recorded sounds belong to the host and outlive a program, so
// tests that build several reset them.
class CombatMainLoopTest : public CombatTest {};

TEST_F(CombatMainLoopTest, StartUpSetsPaletteStartValuesAndRelativePointer) {
    CombatProgram& c = started();
    const struct {
        int entry;
        Rgb6 rgb;
    } palette[] = {{0, {0, 0, 0}},   {1, {12, 12, 12}}, {5, {60, 60, 60}}, {6, {0, 16, 16}},
                   {8, {0, 38, 38}}, {10, {0, 60, 60}}, {11, {0, 60, 1}},  {12, {30, 0, 0}},
                   {13, {60, 0, 0}}, {14, {0, 0, 40}},  {15, {0, 0, 63}}};
    for (const auto& p : palette) EXPECT_EQ(host.surface().palette()[p.entry], p.rgb) << "entry " << p.entry;

    const World& w = c.world;
    EXPECT_EQ(w.speed, 0);
    EXPECT_EQ(w.target_speed, 1000);
    EXPECT_EQ(w.turn_x, 40);
    EXPECT_EQ(w.turn_y, -40);
    EXPECT_EQ(w.shields, 30);
    EXPECT_EQ(w.fuel, 30);
    EXPECT_EQ(w.hud_on, 1);
    EXPECT_EQ(w.engine_sound_on, 1);
    EXPECT_EQ(w.exploding_index, -1);
    EXPECT_EQ(w.player_shots_active, 1);
    EXPECT_EQ(w.waypoint_index, 0);
    EXPECT_GE(w.waypoint_distance, 15000);
    EXPECT_LE(w.waypoint_distance, 30000);
    // The distance is random but must be a whole number, as rounding it down changes nothing.
    EXPECT_EQ(w.waypoint_distance, std::floor(w.waypoint_distance));
    EXPECT_GE(w.marker_x, -200);
    EXPECT_LT(w.marker_x, 520);
    EXPECT_GE(w.marker_y, -100);
    EXPECT_LT(w.marker_y, 300);
    EXPECT_EQ(w.detail, 50);
    EXPECT_EQ(host.surface().mode(), ScreenMode::high);
    EXPECT_EQ(host.pointer_mode, PointerMode::relative);
    EXPECT_FALSE(host.pointer_shown);
}

TEST_F(CombatMainLoopTest, StartUpSoundsFollowTheSoundSetting) {
    const struct {
        int sound;
        Sounds expected;
    } cases[] = {{0, {}}, {1, {"fm 9"}}, {2, {"fm 9", "wav S.WAV 11025"}}};
    for (const auto& t : cases) {
        // The settings are read during start-up, so each sound level needs the file written first
        // and then a new program.
        folder.write("VX.CFG", settings_text(50, t.sound, 0, 0));
        host.sounds.clear();
        CombatProgram c(host);
        c.start_up();
        EXPECT_EQ(host.sounds, t.expected) << "sound " << t.sound;
    }

    // No card settings: the message, two seconds, then a mission without
    // digitised sound.
    host.blaster_text = "";
    // The last round of the loop left sound level 2 in VX.CFG, so the wav missing below comes from
    // the card settings and not from the sound level.
    host.sounds.clear();
    std::string shown;
    // Reads the text row at the first boundary only; after that `shown` holds 13 characters and
    // later boundaries leave it alone.
    host.at_boundary = [&] {
        if (shown.empty())
            for (int col = 1; col <= 13; ++col) shown += static_cast<char>(host.surface().read_text_cell(1, col));
    };
    const std::int64_t start = host.ticks;
    CombatProgram c(host);
    c.start_up();
    EXPECT_EQ(shown, "((((  ))))   ");
    EXPECT_GE(host.ticks - start, 36);
    EXPECT_EQ(host.sounds, Sounds{"fm 9"});
    EXPECT_EQ(host.surface().read_text_cell(1, 1), ' ');
}

// The speed step runs before the frame's key is fetched, so it works with the key of the frame
// before. The first frame only stores "+" and the target stays 1000; the second adds 200 to make
// 1200, then stores the empty key. Tab and g are handled after the fetch and act in the same
// frame.
TEST_F(CombatMainLoopTest, SpeedKeysSeeTheKeyOneFrameLateOtherKeysAtOnce) {
    CombatProgram& c = started();
    host.keys().push("+");
    c.run_frame();
    EXPECT_EQ(c.world.frame_key, "+");
    EXPECT_EQ(c.world.target_speed, 1000);
    c.run_frame();
    EXPECT_EQ(c.world.frame_key, "");
    EXPECT_EQ(c.world.target_speed, 1200);

    host.keys().push("\t");
    c.run_frame();
    EXPECT_EQ(c.world.target_speed, 5000);
    host.keys().push("g");
    c.run_frame();
    EXPECT_EQ(c.world.twin_guns, 1);
}

// Unpaced frames still pass a boundary, but no time goes by there. Paced frames wait one tick
// each, so three of them move the clock by exactly 3 and leave the unpaced count at 3.
TEST_F(CombatMainLoopTest, EveryFrameReachesOneBoundaryPacedFramesWaitATick) {
    CombatProgram& c = started();
    const std::int64_t start = host.ticks;
    for (int i = 0; i < 3; ++i) c.run_frame();
    EXPECT_EQ(host.unpaced, 3);
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(host.ticks, start);

    c.world.frame_pacing = 1;
    for (int i = 0; i < 3; ++i) c.run_frame();
    EXPECT_EQ(host.unpaced, 3);
    EXPECT_EQ(host.waits, 3);
    EXPECT_EQ(host.ticks, start + 3);
}

// Each step sees what the steps before it left in the same frame, and only that.
TEST_F(CombatMainLoopTest, FrameStepsRunInTheirOrder) {
    CombatProgram& c = started();
    World& w = c.world;

    // The mouse is read after steering and before the trigger: this frame's
    // button fires, this frame's position steers only the next frame.
    host.pointer = {0, 240, 1};
    c.run_frame();
    EXPECT_EQ(w.mouse_x, 0);
    EXPECT_EQ(w.volleys_fired, 1);
    EXPECT_EQ(w.mouse_steering, 0);
    EXPECT_EQ(w.turn_x, 40);
    host.pointer = {320, 240, 0};
    c.run_frame();
    EXPECT_EQ(w.mouse_steering, 1);

    // An arrival in the cockpit step spawns a wave that the enemy step of the
    // same frame has already passed: it first moves in the next frame.
    w.turn_x = w.turn_y = 0;
    w.marker_x = 320;
    w.marker_y = 240;
    w.speed = 1000;
    // Heading straight for the marker at speed 1000 takes 25 off the distance, so this frame ends
    // at 4995, close enough to arrive.
    w.waypoint_distance = 5020;
    c.run_frame();
    ASSERT_EQ(w.waypoint_index, 1);
    for (int i = 1; i <= 3; ++i) {
        // Size 2 and velocity 0, 1 are the values a wave is spawned with; had the enemy step run
        // after the arrival, the size would already have grown.
        EXPECT_EQ(w.enemy_size[i], 2) << i;
        EXPECT_EQ(w.enemy_vx[i], 0) << i;
        EXPECT_EQ(w.enemy_vy[i], 1) << i;
    }
    c.run_frame();
    EXPECT_GT(w.enemy_size[1], 2);

    // The explosion starts after the cockpit is drawn and clears it; the gun
    // sight comes after that.
    w.exploding_index = 1;
    w.explosion_state = 1;
    c.run_frame();
    EXPECT_EQ(w.explosion_state, 2);
    EXPECT_EQ(pixel(290, 400), 0);
    EXPECT_EQ(pixel(350, 440), 0);
    // The sight has to be drawn after the explosion clears the screen, or this pixel would be 0
    // like the two cockpit points above.
    EXPECT_EQ(pixel(310, 240), 10);

    // The hit flash fades before the damage step: a hit shows in the next frame.
    w.player_hit = 1;
    c.run_frame();
    // The fade step copies the flash to the palette's blue and then takes 2 off. In the frame of
    // the hit it still finds 0, and the damage step sets 30 afterwards; the next frame shows 30
    // and leaves 28.
    EXPECT_EQ(w.hit_flash, 30);
    EXPECT_EQ(host.surface().palette()[0].b, 0);
    c.run_frame();
    EXPECT_EQ(host.surface().palette()[0].b, 30);
    EXPECT_EQ(w.hit_flash, 28);
}

TEST_F(CombatMainLoopTest, CTogglesPacingAtOnceAndRewritesTheSettings) {
    CombatProgram& c = started();
    host.keys().push("c");
    c.run_frame();
    EXPECT_EQ(c.world.frame_pacing, 1);
    EXPECT_EQ(folder.read("VX.CFG"), settings_text(50, 2, 1, 0));
    c.run_frame();
    // Two frames but one wait: the key is handled after the boundary of its own frame, so pacing
    // first shows in the frame that follows.
    EXPECT_EQ(host.waits, 1);

    host.keys().push("C");
    c.run_frame();
    EXPECT_EQ(c.world.frame_pacing, 0);
    EXPECT_EQ(folder.read("VX.CFG"), settings_text(50, 2, 0, 0));
}

TEST_F(CombatMainLoopTest, EscapeThenNDarkensAsksAndReturnsToFlight) {
    CombatProgram& c = started();
    // A uniform colour 3 makes the darkening measurable: pixels with an even x + y must turn to 0,
    // while the odd ones keep their 3.
    host.surface().fill_box(0, 0, 639, 479, 3);
    std::string question;
    int lit_even = 0;
    int kept_odd = 0;
    int boundary = 0;
    host.at_boundary = [&] {
        // The first boundary is the frame's own; the dialog waits at the next.
        if (++boundary != 2) return;
        for (int col = 34; col < 44; ++col) question += static_cast<char>(host.surface().read_text_cell(13, col));
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The box covers 223 by 63 pixels, 14049 in all. Half of the remaining 293151 is
                // about 146575, which is where the count of odd pixels expected below comes from.
                if (x >= 209 && x <= 431 && y >= 169 && y <= 231) continue;  // the dialog box
                const int p = host.surface().read_pixel(x, y);
                if ((x + y) % 2 == 0 && p != 0) ++lit_even;
                if ((x + y) % 2 == 1 && p == 3) ++kept_odd;
            }
        host.keys().push("x");  // ignored
        host.keys().push("n");
    };
    host.keys().push("\x1b");
    EXPECT_EQ(program_started_by([&] { c.run_frame(); }), "");
    EXPECT_EQ(question, "EXIT  Y/N?");
    EXPECT_EQ(lit_even, 0);
    EXPECT_GT(kept_odd, 140000);  // of about 146500; stars and cockpit draw over a few
    // The engine hum, "fm 9", is started again on the way back to flight; the second half of the
    // test shows that this depends on `engine_sound_on`.
    EXPECT_EQ(host.sounds, (Sounds{"fm 25", "fm 2", "fm 9"}));
    // This point lies inside the dialog box, so the box must be gone once the question is
    // answered.
    EXPECT_EQ(pixel(320, 200), 0);
    EXPECT_TRUE(folder.exists("MISSION.DAT"));

    // With the hum switched off it stays off.
    host.sounds.clear();
    c.world.engine_sound_on = 0;
    host.at_boundary = [&] { host.keys().push("N"); };
    host.keys().push("\x1b");
    c.run_frame();
    EXPECT_EQ(host.sounds, (Sounds{"fm 25", "fm 2"}));
}

TEST_F(CombatMainLoopTest, EscapeThenYDeletesTheMissionAndStartsMissionPreparation) {
    for (const char* yes : {"Y", "y"}) {
        // Answering yes deletes the mission file, so the second round needs a new one before it
        // can start.
        folder.write("MISSION.DAT", mission_text(0, {3}, 0));
        CombatProgram& c = started();
        // "q" is no answer, so the dialog has to go on waiting until the yes arrives.
        keys_at_boundaries({"q", yes});
        host.keys().push("\x1b");
        EXPECT_EQ(program_started_by([&] { c.run_frame(); }), "VX_M") << yes;
        EXPECT_FALSE(folder.exists("MISSION.DAT"));
        EXPECT_EQ(pixel(320, 200), 0);
    }
}

TEST_F(CombatMainLoopTest, AHitBelowZeroEndsTheFrameEvenInTheFrameOfAnArrival) {
    CombatProgram& c = started();
    World& w = c.world;
    w.turn_x = w.turn_y = 0;
    w.marker_x = 320;
    w.marker_y = 240;
    w.speed = 1000;
    // 5010 less 25 is 4985, so the arrival falls in the same frame as the hit and must not keep
    // the frame from ending.
    w.waypoint_distance = 5010;
    w.shields = -0.5f;
    w.player_hit = 1;
    host.keys().push("\t");
    EXPECT_FALSE(c.run_frame());
    EXPECT_EQ(w.waypoint_index, 1);
    EXPECT_LT(w.shields, 0);
    // The steps after the damage did not run: the afterburner key was not taken.
    EXPECT_EQ(w.target_speed, 1000);
}

TEST_F(CombatMainLoopTest, DeathFadesTheBackgroundToRedThenStartsTheCasualtyScreen) {
    CombatProgram& c = started();
    std::vector<int> reds;
    // Samples the background's red at each boundary; the fade passes 31 of them, from 0 to 60 in
    // steps of 2.
    host.at_boundary = [&] { reds.push_back(host.surface().palette()[0].r); };
    const std::int64_t start = host.ticks;
    EXPECT_EQ(program_started_by([&] { c.death_sequence(); }), "ZEK_D");
    // An assertion, because the loop below indexes the first 31 samples. More may follow, as the
    // wait after the fade passes boundaries too.
    ASSERT_GE(reds.size(), 31u);
    for (int i = 0; i <= 30; ++i) EXPECT_EQ(reds[static_cast<std::size_t>(i)], 2 * i);
    EXPECT_EQ(host.surface().palette()[0], (Rgb6{60, 0, 0}));
    // 31 ticks for the fade, then a wait of more than 36.
    EXPECT_GT(host.ticks - start, 31 + 36);
    EXPECT_EQ(host.sounds, (Sounds{"wav EXP.WAV 11000", "fm 25"}));
    EXPECT_TRUE(folder.exists("MISSION.DAT"));

    // A key cuts the two-second wait short.
    CombatProgram& again = started();
    host.at_boundary = nullptr;
    // The key is queued before the sequence begins. The fade still runs its full 31 ticks, and
    // only the wait after it drops to nothing.
    host.keys().push("k");
    const std::int64_t second = host.ticks;
    EXPECT_EQ(program_started_by([&] { again.death_sequence(); }), "ZEK_D");
    EXPECT_EQ(host.ticks - second, 31);
}

TEST_F(CombatMainLoopTest, SoundOffStartsNoSoundAtAllOnlyTheMissionEndSilence) {
    folder.write("VX.CFG", settings_text(50, 0, 0, 0));
    host.sounds.clear();
    combat = std::make_unique<CombatProgram>(host);
    CombatProgram& c = *combat;
    c.start_up();
    // Each key gets a frame of its own. The last one, "+", reaches the speed step only in the next
    // frame, the one that opens the exit dialog.
    for (const char* key : {"e", "g", "g", "h", "h", "\t", "`", "+"}) {
        host.keys().push(key);
        c.run_frame();
    }
    keys_at_boundaries({"n"});
    host.keys().push("\x1b");
    c.run_frame();
    host.at_boundary = nullptr;
    c.world.waypoint_distance = 5001;
    c.world.speed = 1000;
    // Navigation shifts the marker by a third of the horizontal and a quarter of the vertical
    // turn. Taking that off beforehand lands it on the centre: with a turn of 40, 306.67 moves to
    // 320.
    c.world.marker_x = 320 - c.world.turn_x / 3;
    c.world.marker_y = 240 - c.world.turn_y / 4;
    c.run_frame();  // first arrival
    EXPECT_EQ(c.world.waypoint_index, 1);
    EXPECT_EQ(program_started_by([&] { c.death_sequence(); }), "ZEK_D");
    EXPECT_EQ(host.sounds, Sounds{});

    // With the index already at the last waypoint, the next arrival ends the mission. "fm 25" is
    // sent there even at sound level 0, whereas the death sequence above stayed silent.
    c.world.waypoint_index = c.world.waypoint_count;
    c.world.waypoint_distance = 4000;
    EXPECT_EQ(program_started_by([&] { c.navigate(); }), "VX_M");
    EXPECT_EQ(host.sounds, (Sounds{"fm 25"}));
}

}  // namespace
}  // namespace vx::test
