// Flight controls, the ship model and the star field.
#include <cmath>

#include "combat_fixture.h"

namespace vx::test {
namespace {

using Sounds = std::vector<std::string>;

// Checks mouse and joystick steering, speed, fuel, shields, the star field and the in-flight
// toggle keys by calling single steps of a started combat program. A test sets the fields of
// c.world or the host that a step takes as input, calls the step, then looks at the world, the
// pixels, VX.CFG or the sounds. No frame loop runs here, so the order of the calls is part of each
// test. The settings file and the stick axes must be in place before started(), because start-up
// reads them.
class CombatFlightTest : public CombatTest {};

TEST_F(CombatFlightTest, TargetSpeedKeysStayInRangeTabAndBackQuoteJump) {
    CombatProgram& c = started();
    const struct {
        float from;
        const char* key;
        float to;
    } cases[] = {{1000, "+", 1200}, {4900, "=", 5000}, {5000, "+", 5000}, {400, "-", 200},
                 {200, "-", 200},   {200, "\t", 5000}, {4200, "`", 1000}, {1000, "x", 1000}};
    // A step is 200 and the result is held to 200..5000: 4900 with = would give 5100 and ends at
    // 5000, while 200 with - stays at 200. The x row shows that another key changes nothing.
    for (const auto& t : cases) {
        c.world.target_speed = t.from;
        c.world.frame_key = t.key;
        c.steer_and_poll();  // + = -
        // steer_and_poll also polls the keyboard, so the key is set again for speed_keys.
        c.world.frame_key = t.key;
        c.speed_keys();  // TAB `
        EXPECT_EQ(c.world.target_speed, t.to) << t.from << " " << t.key;
    }
    // One sound each for the TAB row and the back quote row; the + and - rows start none.
    EXPECT_EQ(host.sounds, (Sounds{"wav AFT.WAV 11000", "wav REV.WAV 11000"}));
}

TEST_F(CombatFlightTest, SpeedSettlesOnTheTargetAndHoversWithoutFuel) {
    CombatProgram& c = started();
    c.world.target_speed = 1200;
    for (int frame = 0; frame < 30; ++frame) {
        c.ship_upkeep();
        c.speed_keys();
    }
    EXPECT_EQ(c.world.speed, 1200);
    c.world.target_speed = 200;
    for (int frame = 0; frame < 30; ++frame) c.speed_keys();
    EXPECT_EQ(c.world.speed, 200);

    c.world.fuel = 0;
    c.world.speed = c.world.target_speed = 1000;
    bool settled = false;
    for (int frame = 0; frame < 20; ++frame) {
        c.ship_upkeep();
        EXPECT_EQ(c.world.fuel, 0);
        // Looked at between ship_upkeep and speed_keys: with no fuel the speed must stay within 50
        // of the target of 1000 but never equal it at this point.
        settled = settled || c.world.speed == 1000;
        EXPECT_GE(c.world.speed, 950);
        EXPECT_LE(c.world.speed, 1050);
        c.speed_keys();
    }
    EXPECT_FALSE(settled);
}

TEST_F(CombatFlightTest, FuelLastsSixThousandFramesAtFullSpeedShieldsRecoverToThirty) {
    CombatProgram& c = started();
    c.world.speed = 5000;
    int frames = 0;
    // The limit of 7000 ends the loop if the fuel never runs out. Speed is set back to 5000 after
    // each upkeep so that every frame burns at the full rate.
    while (c.world.fuel > 0 && frames < 7000) {
        c.ship_upkeep();
        c.world.speed = 5000;
        ++frames;
    }
    EXPECT_NEAR(frames, 6000, 3);

    // Recovery is 0.02 a frame: 29.99 would become 30.01 and is cut to 30, while 10 becomes 10.02.
    c.world.shields = 29.99f;
    c.ship_upkeep();
    EXPECT_EQ(c.world.shields, 30);
    c.world.shields = 10;
    c.ship_upkeep();
    EXPECT_FLOAT_EQ(c.world.shields, 10.02f);
}

TEST_F(CombatFlightTest, MouseInTheCentreBoxKeepsTheStartRatesUntilTheFirstMoveOut) {
    CombatProgram& c = started();
    // The second and third points are opposite corners of the box, so its edges, 4 pixels from the
    // centre, still count as inside.
    for (const auto& p : {std::pair{320, 240}, {316, 236}, {324, 244}}) {
        c.world.mouse_x = static_cast<std::int16_t>(p.first);
        c.world.mouse_y = static_cast<std::int16_t>(p.second);
        c.steer_and_poll();
        EXPECT_EQ(c.world.turn_x, 40);
        EXPECT_EQ(c.world.turn_y, -40);
        EXPECT_EQ(c.world.mouse_steering, 0);
    }

    // Out of the box: the rates are held by the pointer's offset.
    c.world.mouse_x = 330;
    c.world.mouse_y = 240;
    c.steer_and_poll();
    EXPECT_EQ(c.world.mouse_steering, 1);
    // The offset sets a limit on the size of the rate: 10 pixels * 60/320 = 1.875, which cuts the
    // start rate of 40. Vertically the offset is 0, so the limit is 0 and -40 becomes 0.
    EXPECT_EQ(c.world.turn_x, 1.875f);
    EXPECT_EQ(c.world.turn_y, 0);
    // Back in the box the mouse keeps steering.
    c.world.mouse_x = 320;
    c.steer_and_poll();
    // The same pointer position left the rate at 40 in the loop above; now that mouse_steering is
    // 1, the zero offset holds it to 0.
    EXPECT_EQ(c.world.turn_x, 0);

    // Far off: rates grow by offset/8 each frame up to the offset limit, then 60.
    c.world.mouse_x = 0;
    c.world.mouse_y = 479;
    c.world.turn_x = 0;
    c.world.turn_y = 0;
    c.steer_and_poll();
    // The limits are 320 * 60/320 = 60 across and 239 * 60/240 = 59.75 down; one frame adds an
    // eighth of each, 7.5 and 7.46875.
    EXPECT_EQ(c.world.turn_x, 7.5f);
    EXPECT_EQ(c.world.turn_y, 7.46875f);
    for (int i = 0; i < 20; ++i) c.steer_and_poll();
    EXPECT_EQ(c.world.turn_x, 60);
    EXPECT_EQ(c.world.turn_y, 59.75f);
}

TEST_F(CombatFlightTest, TheSteeringPointerIsErasedWhereItWasAndDrawnWhereItIs) {
    CombatProgram& c = started();
    c.world.mouse_x = 200;
    c.world.mouse_y = 100;
    c.steer_and_poll();
    c.move_stars();
    EXPECT_EQ(pixel(196, 97), 14);
    EXPECT_EQ(pixel(204, 103), 14);
    EXPECT_EQ(c.world.pointer_drawn_x, 200);
    c.world.mouse_x = 400;
    c.world.mouse_y = 300;
    c.steer_and_poll();
    // move_stars is not called again before this check, so steer_and_poll by itself must erase the
    // old pointer and draw the new one.
    EXPECT_EQ(pixel(196, 97), 0);
    EXPECT_EQ(pixel(396, 297), 14);
}

TEST_F(CombatFlightTest, JoystickCalibrationGainDeadZoneAndSteering) {
    folder.write("VX.CFG", settings_text(50, 2, 0, 1));
    // The axis readings found during start-up become the centre, so they are set before started().
    host.axes[0] = 100;
    host.axes[1] = 100;
    CombatProgram& c = started();
    EXPECT_EQ(c.world.joystick, 1);
    EXPECT_EQ(c.world.joy_centre_x, 100);
    EXPECT_EQ(c.world.joy_centre_y, 100);
    EXPECT_EQ(c.world.joy_dead_zone, 20);
    EXPECT_FLOAT_EQ(c.world.joy_gain, 0.7f);

    const struct {
        float joy_x, joy_y, turn_x, turn_y;  // before
        float want_x, want_y;  // after
    } cases[] = {
        {50, 100, 0, 10, 7, 8},  // left: + (100-50)*0.7/5; y centred: * 0.8
        {50, 100, 34, 0, 35, 0},  // held by the deflection 50 * 0.7
        {150, 150, 0, 0, -7, 7},  // right and down
        {80, 120, 10, -10, 8, -8},  // inside the dead zone (80..120 centred)
        {79, 100, 0, 0, 2.94f, 0},  // just outside it
        {10, 190, 60, -60, 60, -47.4f},  // full deflection: x held to 60
        {100, 30, 0, 0, 0, -9.8f},  // up
    };
    // A deflection adds itself * 0.7 / 5 to the rate, and the size of the rate is held to
    // deflection * 0.7 and to 60. In the second row 34 + 7 = 41 is cut to 35; in the fifth a
    // deflection of 21 gives 2.94; in the sixth y goes from -60 by 12.6 to -47.4. Left and down
    // are positive.
    for (const auto& t : cases) {
        c.world.joy_x = t.joy_x;
        c.world.joy_y = t.joy_y;
        c.world.turn_x = t.turn_x;
        c.world.turn_y = t.turn_y;
        c.steer_and_poll();
        EXPECT_NEAR(c.world.turn_x, t.want_x, 1e-4) << t.joy_x << "," << t.joy_y;
        EXPECT_NEAR(c.world.turn_y, t.want_y, 1e-4) << t.joy_x << "," << t.joy_y;
    }
}

TEST_F(CombatFlightTest, NoJoystickAtStartTurnsTheSettingOffAndJLeavesTheRatesAtZero) {
    folder.write("VX.CFG", settings_text(50, 2, 0, 1));
    // A first axis that reads 0 at start-up counts as no stick.
    host.axes[0] = 0;
    CombatProgram& c = started();
    EXPECT_EQ(c.world.joystick, 0);
    // Start-up turns the joystick off in the world only; the saved setting must stay 1.
    EXPECT_EQ(folder.read("VX.CFG"), settings_text(50, 2, 0, 1));

    // Switched on in flight without a calibration: gain and dead zone are 0.
    host.axes[0] = 150;
    host.axes[1] = 60;
    c.world.frame_key = "j";
    c.option_keys();
    EXPECT_EQ(c.world.joystick, 1);
    EXPECT_EQ(folder.read("VX.CFG"), settings_text(50, 2, 0, 1));
    // read_joystick takes one axis a call, so six frames read both axes three times. With a gain
    // of 0 the rates have no room to leave zero.
    for (int frame = 0; frame < 6; ++frame) {
        c.read_joystick();
        c.steer_and_poll();
    }
    EXPECT_EQ(c.world.turn_x, 0);
    EXPECT_EQ(c.world.turn_y, 0);
    c.world.frame_key = "J";
    c.option_keys();
    // J saves the new joystick setting at once, without C.
    EXPECT_EQ(folder.read("VX.CFG"), settings_text(50, 2, 0, 0));
}

// Without a stick the joystick is off for this mission only: C saves the
// choice the file held, unless J changed it in this mission.
TEST_F(CombatFlightTest, CKeepsTheSavedJoystickChoiceUnlessJChangedIt) {
    const struct {
        int saved_joystick;
        int stick_axis;
        const char* keys;
        int want_in_flight, want_saved;
    } cases[] = {
        {1, 0, "C", 0, 1},  // stick unplugged: the choice survives
        {1, 0, "jC", 1, 1},  // J switched it on here
        {1, 0, "jJc", 0, 0},  // ... and off again
        {0, 0, "C", 0, 0},    {1, 100, "c", 1, 1},  // a stick present
        {1, 100, "jc", 0, 0},
    };
    for (const auto& t : cases) {
        folder.write("VX.CFG", settings_text(50, 2, 0, t.saved_joystick));
        host.axes[0] = host.axes[1] = t.stick_axis;
        // Each case gets a new program, so a J pressed in an earlier case cannot affect what C
        // saves here.
        CombatProgram& c = started();
        for (const char* k = t.keys; *k != '\0'; ++k) {
            c.world.frame_key = std::string(1, *k);
            c.option_keys();
        }
        SCOPED_TRACE(testing::Message() << "saved " << t.saved_joystick << ", stick " << t.stick_axis << ", keys "
                                        << t.keys);
        EXPECT_EQ(c.world.joystick, t.want_in_flight);
        EXPECT_EQ(folder.read("VX.CFG"), settings_text(50, 2, 1, t.want_saved));  // C turned pacing on
    }
}

TEST_F(CombatFlightTest, JoystickReadsOneAxisPerFrameAndTheButtonGivesFourFramesOfFire) {
    folder.write("VX.CFG", settings_text(50, 2, 0, 1));
    host.axes[0] = 100;
    host.axes[1] = 100;
    CombatProgram& c = started();
    // Gives the averaging below a known start value on both axes.
    c.world.joy_x = c.world.joy_y = 100;
    host.axes[0] = 180;
    host.axes[1] = 20;
    c.read_joystick();
    // A reading is averaged with the value before it: (100 + 180) / 2 = 140 here, (100 + 20) / 2 =
    // 60 for y on the next call, and (140 + 180) / 2 = 160 on the third.
    EXPECT_EQ(c.world.joy_x, 140);
    EXPECT_EQ(c.world.joy_y, 100);
    c.read_joystick();
    EXPECT_EQ(c.world.joy_x, 140);
    EXPECT_EQ(c.world.joy_y, 60);
    c.read_joystick();
    EXPECT_EQ(c.world.joy_x, 160);

    host.button_pressed = true;
    std::vector<float> fire;
    for (int frame = 0; frame < 5; ++frame) {
        c.read_joystick();
        fire.push_back(c.world.joy_fire_frames);
    }
    // The host reports a press once. That call sets the count to 4 and already takes one off, so
    // the first value seen is 3, and the count stops at 0.
    EXPECT_EQ(fire, (std::vector<float>{3, 2, 1, 0, 0}));

    // Without the joystick only the count-down runs.
    c.world.joystick = 0;
    c.world.joy_fire_frames = 2;
    host.button_pressed = true;
    c.read_joystick();
    EXPECT_EQ(c.world.joy_fire_frames, 1);
    // The host clears the press when it is read, so a press still pending shows that the button
    // was not polled.
    EXPECT_TRUE(host.button_pressed);
}

TEST_F(CombatFlightTest, AtDetailFiftyTwoStarsStreamAndEightAreLarge) {
    CombatProgram& c = started();
    World& w = c.world;
    // Without a turn, only streaming can move a star, so a changed x marks a streaming star.
    w.turn_x = w.turn_y = 0;
    w.speed = 5000;
    // Removes what start-up drew, which could otherwise be taken for part of a large star.
    host.surface().clear_surface();
    // Stars on a row, far apart; the first two near the centre so that
    // streaming does not carry them off the screen.
    std::vector<std::pair<float, float>> at;
    for (int i = 0; i <= 50; ++i) {
        at.emplace_back(i < 2 ? 330 + 10.0f * i : 20 + 12.0f * i, i < 2 ? 250.0f : 100.0f);
        w.star_x[static_cast<std::size_t>(i)] = at.back().first;
        w.star_y[static_cast<std::size_t>(i)] = at.back().second;
        w.star_colour[static_cast<std::size_t>(i)] = 4;
    }
    c.move_stars();
    std::vector<int> streaming;
    std::vector<int> large;
    for (int i = 0; i <= 50; ++i) {
        const auto [x0, y0] = at[static_cast<std::size_t>(i)];
        if (w.star_x[static_cast<std::size_t>(i)] != x0) streaming.push_back(i);
        // A large star is known by colour 1 diagonally above and left of its centre. The stars are
        // 12 pixels apart, so a neighbour does not reach this pixel.
        if (pixel(x0 - 1, y0 - 1) == 1) large.push_back(i);
    }
    EXPECT_EQ(streaming, (std::vector<int>{0, 1}));
    EXPECT_EQ(large, (std::vector<int>{43, 44, 45, 46, 47, 48, 49, 50}));
    // A streaming star brightens with speed, up to 5.
    EXPECT_EQ(w.star_colour[0], 5);
    EXPECT_EQ(w.star_colour[2], 4);
}

TEST_F(CombatFlightTest, StarsWrapAtTheEdgesStreamingStarsAreRebornNearTheCentre) {
    CombatProgram& c = started();
    World& w = c.world;
    w.turn_x = 30;  // 10 pixels to the right per frame
    w.turn_y = 0;
    w.speed = 0;
    w.star_x[0] = 635;  // streaming
    w.star_y[0] = 240;
    w.star_x[10] = 635;  // plain
    w.star_y[10] = 240;
    w.star_x[20] = 300;  // plain, far from any edge
    w.star_y[20] = 240;
    c.move_stars();
    // The move to 645 leaves the screen; a streaming star then gets a new random place in the
    // middle region and a dim colour instead of wrapping.
    EXPECT_GE(w.star_x[0], 160);
    EXPECT_LT(w.star_x[0], 480);
    EXPECT_GE(w.star_y[0], 140);
    EXPECT_LT(w.star_y[0], 300);
    EXPECT_LT(w.star_colour[0], 2);
    // A plain star wraps across, 635 + 10 - 639 = 6, and takes a new random height.
    EXPECT_NEAR(w.star_x[10], 645 - 639, 1e-3);
    EXPECT_GE(w.star_y[10], 0);
    EXPECT_LT(w.star_y[10], 479);
    EXPECT_NEAR(w.star_x[20], 310, 1e-3);
    EXPECT_EQ(w.star_y[20], 240);
}

TEST_F(CombatFlightTest, HudAndGunKeysToggleAndClear) {
    CombatProgram& c = started();
    // Filling with colour 5 makes a cleared area show up as 0.
    host.surface().fill_box(0, 0, 639, 479, 5);
    host.keys().push("h");
    c.steer_and_poll();
    EXPECT_EQ(c.world.hud_on, 0);
    EXPECT_EQ(pixel(600, 20), 0);
    host.keys().push("H");
    c.steer_and_poll();
    EXPECT_EQ(c.world.hud_on, 1);

    host.surface().fill_box(0, 0, 639, 479, 5);
    c.world.frame_key = "G";
    c.toggle_keys();
    EXPECT_EQ(c.world.twin_guns, 1);
    // Switching the twin guns on leaves the picture alone; only switching them off clears their
    // box, whose right edge is column 110.
    EXPECT_EQ(pixel(80, 420), 5);
    c.world.frame_key = "g";
    c.toggle_keys();
    EXPECT_EQ(c.world.twin_guns, 0);
    EXPECT_EQ(pixel(50, 400), 0);
    EXPECT_EQ(pixel(110, 440), 0);
    EXPECT_EQ(pixel(111, 440), 5);
    EXPECT_EQ(host.sounds, (Sounds{"fm 7", "fm 7", "fm 7", "fm 7"}));
}

TEST_F(CombatFlightTest, EngineKeyTogglesTheHumOnlyWithSound) {
    CombatProgram& c = started();
    c.world.frame_key = "e";
    c.toggle_keys();
    EXPECT_EQ(c.world.engine_sound_on, 0);
    c.world.frame_key = "E";
    c.toggle_keys();
    EXPECT_EQ(c.world.engine_sound_on, 1);
    EXPECT_EQ(host.sounds, (Sounds{"fm 25", "fm 9"}));

    host.sounds.clear();
    // With sound off the key must neither change the flag nor start an effect.
    c.world.sound = 0;
    c.toggle_keys();
    EXPECT_EQ(c.world.engine_sound_on, 1);
    EXPECT_EQ(host.sounds, Sounds{});
}

}  // namespace
}  // namespace vx::test
