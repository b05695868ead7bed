// VX_M's main screen, pointer loop, mission-type menu and launch, step by
// step on a headless host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "control.h"
#include "mission_prep_fixture.h"

namespace vx::test {
namespace {

using PointerScreen = MissionPrepProgram::PointerScreen;

// Whole log entries are compared, so a count for effect 2 does not pick up "fm 25". The tests that
// expect exactly 1 inside a loop call start() in each round and rely on the log beginning anew
// there.
long effect_count(const HeadlessHost& host, int effect) {
    return std::count(host.sound_events().begin(), host.sound_events().end(), "fm " + std::to_string(effect));
}

// The lines of MISSION.DAT without their line ends; every line must end in CR LF.
std::vector<std::string> mission_lines(const GameFolder& folder) {
    // Splits at CR LF only, so a bare LF would stay inside its line and fail the caller's
    // comparison. An empty file gives an empty list without a failure here, which is why callers
    // assert the number of lines before they index into it.
    const std::string text = folder.read("MISSION.DAT");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // After the loop, start stands just past the last CR LF found. For " 0 \r\n 1 " that is 5
    // while the size is 8, so the unterminated tail is reported and not silently dropped.
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    return lines;
}

using MainScreenTest = MissionPrepTest;

TEST_F(MainScreenTest, ShowsCallsignWingCountAndMissionModeInShadedText) {
    folder.write("PILOT.DAT", "BOB   \r\n");
    start();
    prog->draw_main_screen();
    EXPECT_TRUE(shows(5, 25, "BOB   "));
    EXPECT_TRUE(shows(13, 25, "NONE READY"));
    EXPECT_TRUE(shows(21, 25, "INSTNT/ACTN"));
    // The text is shaded: no pixel of the callsign keeps colour 15, and the
    // middle row of the cell has the brightest shade.
    int shaded = 0;
    // Text column 25 begins at x = (25 - 1) * 8 = 192, and three cells of 8 pixels end before 216,
    // which covers the letters BOB. Row 5 spans y 32 to 39, so y 35 runs through the letters.
    for (int x = 192; x < 216; ++x) {
        EXPECT_NE(screen().read_pixel(static_cast<float>(x), 35), 15);
        if (screen().read_pixel(static_cast<float>(x), 35) == 50) ++shaded;
    }
    // The check against colour 15 would also pass on an empty background. At least one pixel of
    // colour 50 proves that text was drawn there at all.
    EXPECT_GT(shaded, 0);
    EXPECT_EQ(effect_count(*host, 15), 1);

    const struct {
        float ready, mode;
        int mode_column;
        const char *wing, *mode_text;
    } cases[] = {
        {3, 1, 26, " 3  READY", "-RANDOM- "},
        {1, 2, 25, " 1  READY", "-CAMPAIGN- "},
        {0, 0, 25, "NONE READY", "INSTNT/ACTN"},
    };
    for (const auto& c : cases) {
        // Only the mission fields are set and the roster slots stay untouched, so the wing count
        // on the screen has to come from wingmen_ready. The last case goes back to 0 and 0, which
        // shows that the texts of earlier draws are replaced.
        prog->mission.wingmen_ready = c.ready;
        prog->mission.mission_mode = c.mode;
        prog->draw_main_screen();
        EXPECT_TRUE(shows(13, 25, c.wing)) << c.wing;
        EXPECT_TRUE(shows(21, c.mode_column, c.mode_text)) << c.mode_text;
    }
}

TEST_F(MainScreenTest, NoStartEffectWithSoundOff) {
    // The settings are in place before start(). With the default files the same start and draw log
    // effect 15, so an empty log here is due to these settings.
    folder.write("VX.CFG", " 200 \r\n 0 \r\n 0 \r\n 0 \r\n");
    start();
    prog->draw_main_screen();
    EXPECT_TRUE(host->sound_events().empty());
}

TEST_F(MainScreenTest, StartUpEmptiesTheMissionAndSetsThePalette) {
    start();
    EXPECT_EQ(prog->mission.wingmen_ready, 0);
    EXPECT_EQ(prog->mission.mission_mode, 0);
    EXPECT_EQ(prog->mission.waypoint_count, 0);
    EXPECT_EQ(prog->mission.ground_target, 0);
    EXPECT_EQ(screen().mode(), ScreenMode::low);
    const auto& p = screen().palette();
    EXPECT_EQ(p[160], (Rgb6{0, 0, 60}));
    EXPECT_EQ(p[250], (Rgb6{0, 60, 1}));
    EXPECT_EQ(p[15], (Rgb6{0, 50, 50}));
    EXPECT_EQ(p[45], (Rgb6{0, 30, 30}));
    EXPECT_EQ(p[73], (Rgb6{18, 18, 39}));
    EXPECT_EQ(p[95], (Rgb6{60, 0, 0}));
    // Untouched entries keep the default palette, such as the grey ramp.
    EXPECT_EQ(p[20], default_palette(ScreenMode::low)[20]);
    // Tunnel rings grow by 1.2 from the far end; stars lie in the picture.
    EXPECT_FLOAT_EQ(prog->rings[0].size, 1.2f);
    // With a factor of 1.2 from ring to ring, ring k has the size 1.2 to the power k + 1. Ring 20
    // therefore has 1.2 to the power 21, about 46.005, and the tolerance leaves room for float
    // rounding.
    EXPECT_NEAR(prog->rings[20].size, 46.005f, 0.01f);
    for (const auto& star : prog->stars) {
        EXPECT_TRUE(star.x >= 0 && star.x < 319 && star.y >= 0 && star.y < 199);
        EXPECT_TRUE(star.colour >= 20 && star.colour < 29);
    }
}

TEST_F(MainScreenTest, ClickZonesNeedXBelow100) {
    enum class Outcome { nothing, roster, menu, launch, exit };
    const struct {
        int x, y;
        Outcome outcome;
    } cases[] = {
        {100, 95, Outcome::nothing}, {100, 165, Outcome::nothing}, {100, 195, Outcome::nothing},
        {100, 5, Outcome::nothing},  {99, 120, Outcome::nothing},  {99, 80, Outcome::nothing},
        {99, 95, Outcome::roster},   {11, 109, Outcome::roster},   {99, 165, Outcome::menu},
        {99, 191, Outcome::launch},  {50, 9, Outcome::exit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The folder outlives start(), so the file written by the launch case would still be there
        // in the exit case after it, which expects none.
        folder.remove("MISSION.DAT");
        // A held button at the roster's close mark and on INSTANT ACTION
        // leaves either sub-screen at its first pointer frame.
        const bool in_roster = c.outcome == Outcome::roster;
        start(in_roster ? "mouse 265 178\nbuttons 1\n" : "mouse 50 165\nbuttons 1\n");
        prog->draw_main_screen();
        // The pointer is placed after the draw because drawing pulls it into 31..270 x 11..180.
        // Set earlier, (11,109) would move to x 31 and (50,9) to y 11, and the zone edges would
        // not be tested.
        point_at(c.x, c.y);
        std::string started;
        bool shown = false;
        // Launch and exit leave by throwing ProgramSwitch, so shown stays false for them and the
        // program name tells them apart. A return value of true means that a sub-screen was shown.
        try {
            shown = prog->main_screen_click();
        } catch (const ProgramSwitch& next) {
            started = next.name;
        }
        EXPECT_EQ(shown, c.outcome == Outcome::roster || c.outcome == Outcome::menu);
        EXPECT_EQ(started, c.outcome == Outcome::launch ? "ZEK2" : c.outcome == Outcome::exit ? "VT_M" : "");
        EXPECT_EQ(folder.exists("MISSION.DAT"), c.outcome == Outcome::launch);
        if (in_roster) {
            EXPECT_TRUE(shows(14, 11, "TODAY'S COMBAT ROSTER"));
        }
        if (c.outcome == Outcome::exit) {
            EXPECT_EQ(effect_count(*host, 25), 1);
        }
        if (c.outcome == Outcome::nothing) {
            // Ticks count from start(), so neither drawing the main screen nor a click that hits
            // no zone may wait for the clock.
            EXPECT_EQ(host->ticks, 0);
        }
    }
}

TEST_F(MainScreenTest, MenuChoosesByXWith140And210Random) {
    // Both limits belong to the random choice: 139 gives mode 0, 140 and 210 give mode 1, and 211
    // gives mode 2. The menu begins at y 140, so y 139 chooses nothing.
    const struct {
        int x, y;
        bool chosen;
        float mode;
    } cases[] = {
        {139, 165, true, 0}, {140, 165, true, 1},  {175, 150, true, 1}, {210, 165, true, 1},
        {211, 165, true, 2}, {175, 139, false, 0}, {50, 140, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // A held button ends the random briefing, its preview and the
        // campaign briefing at once.
        start("buttons 1\n");
        // No pointer_step runs before menu_click() here, so the test supplies the count itself,
        // using the lowest value the pointer loop may produce.
        prog->launch_seed_count = 100;
        point_at(c.x, c.y);
        EXPECT_EQ(prog->menu_click(), c.chosen);
        // For the miss at y 139 the expected 0 is just the mode left by start-up. Only the false
        // return value separates it from instant action.
        EXPECT_EQ(prog->mission.mission_mode, c.mode);
        if (c.mode == 2) {
            EXPECT_EQ(prog->mission.waypoint_count, 1);  // the delivered first campaign mission
        }
        if (c.mode == 1) {
            EXPECT_GE(prog->mission.waypoint_count, 1);
        }
    }
}

TEST_F(MainScreenTest, PointerLimitsPerScreen) {
    const struct {
        PointerScreen where;
        int mouse_x, mouse_y, x, y;
    } cases[] = {
        {PointerScreen::main, 639, 199, 290, 195}, {PointerScreen::main, 0, 0, 11, 5},
        {PointerScreen::main, 150, 100, 150, 100}, {PointerScreen::main, -5, 198, 11, 195},
        {PointerScreen::menu, 639, 0, 290, 5},     {PointerScreen::roster, 639, 199, 290, 180},
        {PointerScreen::roster, 0, 0, 31, 11},     {PointerScreen::roster, 100, 100, 100, 100},
    };
    // Each reading is held for one frame, and each pointer_step below takes one frame, so script
    // and checks must go through the table in the same order.
    std::string script;
    for (const auto& c : cases)
        script += "mouse " + std::to_string(c.mouse_x) + " " + std::to_string(c.mouse_y) + "\nrun 1\n";
    start(script);
    prog->draw_main_screen();
    for (const auto& c : cases) {
        EXPECT_FALSE(prog->pointer_step(c.where));
        EXPECT_EQ(prog->pointer_x, c.x) << c.mouse_x;
        EXPECT_EQ(prog->pointer_y, c.y) << c.mouse_y;
    }

    // Drawing a screen first brings the pointer into 31..270 x 11..180.
    point_at(0, 0);
    prog->draw_main_screen();
    EXPECT_EQ(prog->pointer_x, 31);
    EXPECT_EQ(prog->pointer_y, 11);
    point_at(639, 199);
    prog->draw_main_screen();
    EXPECT_EQ(prog->pointer_x, 270);
    EXPECT_EQ(prog->pointer_y, 180);
}

TEST_F(MainScreenTest, HoverMarksOnlyLeftOf101AndEachStepRedrawsTheSeedCount) {
    const struct {
        int x, y;
        float px, py;  // the innermost mark's corner, colour 50
        bool marked;
    } cases[] = {
        {100, 95, 3, 90, true},  {101, 95, 3, 90, false}, {60, 165, 3, 155, true},
        {60, 192, 3, 188, true}, {60, 7, 3, 3, true},     {60, 130, 3, 90, false},
    };
    std::string script;
    for (const auto& c : cases) script += "mouse " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nrun 1\n";
    start(script);
    prog->draw_main_screen();
    // Starting below the range of 100 to 20100 lets the first comparison pass, and later ones
    // require a new count at every step.
    float last_seed = -1;
    for (const auto& c : cases) {
        prog->pointer_step(PointerScreen::main);
        EXPECT_EQ(screen().read_pixel(c.px, c.py) == 50, c.marked) << c.x << "," << c.y;
        // The pointer loop restores the background: the marks go with the
        // next frame.
        EXPECT_GE(prog->launch_seed_count, 100);
        EXPECT_LE(prog->launch_seed_count, 20100);
        EXPECT_NE(prog->launch_seed_count, last_seed);
        last_seed = prog->launch_seed_count;
    }
}

TEST_F(MainScreenTest, AClickWaitsTheClickDelayAndPlaysEffect2) {
    // The point (50,120) lies between the click zones, so pointer_step reports the click itself,
    // whether or not it hits anything.
    start("mouse 50 120\nbuttons 1\n");
    prog->draw_main_screen();
    const int before = host->ticks;
    EXPECT_TRUE(prog->pointer_step(PointerScreen::main));
    // One tick for the frame, then more than 0.2 s: at least 4 ticks.
    EXPECT_GE(host->ticks - before, 5);
    EXPECT_EQ(effect_count(*host, 2), 1);
    // Both buttons together are no click.
    start("mouse 50 120\nbuttons 3\n");
    EXPECT_FALSE(prog->pointer_step(PointerScreen::main));
}

TEST_F(MainScreenTest, InstantActionAfterStartUpWritesFiveLines) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        start("", seed);
        point_at(50, 195);
        try {
            prog->main_screen_click();
            // Reached only when the click returns normally, since a launch ends in the exception.
            ADD_FAILURE() << "launch did not start a program";
        } catch (const ProgramSwitch& next) {
            EXPECT_EQ(next.name, "ZEK2");
        }
        const std::vector<std::string> lines = mission_lines(folder);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], " 0 ");
        EXPECT_EQ(lines[1], " 1 ");
        EXPECT_TRUE(lines[2] == " 2 " || lines[2] == " 3 " || lines[2] == " 4 ") << lines[2];
        EXPECT_EQ(lines[3], " 0 ");
        EXPECT_EQ(lines[4], "REGULAR");
        EXPECT_EQ(effect_count(*host, 25), 1);
    }
}

TEST_F(MainScreenTest, TheDoorsOpenOverTwentyThreeTicksLeavingTheScreenBlack) {
    start();
    prog->draw_main_screen();
    const int before = host->ticks;
    EXPECT_THROW(prog->launch(), ProgramSwitch);
    EXPECT_EQ(host->ticks - before, 23);
    // Every third row is read in full, 67 rows of 320 pixels, and the first pixel that is not
    // black ends the test.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(screen().read_pixel(static_cast<float>(x), static_cast<float>(y)), 0) << x << "," << y;
}

// Whatever was chosen before in this run, instant action flies without a
// ground target.
TEST_F(MainScreenTest, InstantActionAfterAnyEarlierChoiceHasNoGroundTarget) {
    folder.write("CAMP1.VTX", " 1000 \r\n 1 \r\n 3 \r\nzip2\r\nDEPOTS\r\n 1001 \r\n");
    const struct {
        const char* before;
        std::function<void(MissionPrepProgram&)> choose;
    } cases[] = {
        {"a random comm relay", [](MissionPrepProgram& p) { p.order_mission(3); }},
        {"a campaign mission with zip2", [](MissionPrepProgram& p) { p.read_campaign_mission(1000); }},
    };
    for (const auto& c : cases) {
        start("mouse 50 165\nbuttons 1\n");
        // The wing count must survive both the earlier choice and the switch to instant action,
        // and it comes back as the first line of the file.
        prog->mission.wingmen_ready = 2;
        c.choose(*prog);
        // Without a ground target at this point, the 0 expected in the file would prove nothing
        // about clearing it.
        ASSERT_NE(prog->mission.ground_target, 0) << c.before;
        point_at(50, 165);
        ASSERT_TRUE(prog->menu_click());  // instant action
        EXPECT_EQ(prog->mission.mission_mode, 0);
        point_at(50, 195);
        EXPECT_THROW(prog->main_screen_click(), ProgramSwitch);
        const std::vector<std::string> lines = mission_lines(folder);
        ASSERT_EQ(lines.size(), 5u) << c.before;
        EXPECT_EQ(lines[0], " 2 ");
        EXPECT_EQ(lines[1], " 1 ");
        EXPECT_TRUE(lines[2] == " 2 " || lines[2] == " 3 " || lines[2] == " 4 ") << lines[2];
        EXPECT_EQ(lines[3], " 0 ") << "after " << c.before;
        EXPECT_EQ(lines[4], "REGULAR");
    }
}

// A campaign mission whose record has no marker launches without a ground
// target, also right after a random comm relay.
TEST_F(MainScreenTest, ACampaignMissionWithoutMarkerAfterACommRelayHasNoGroundTarget) {
    folder.write("CAMP1.VTX", " 1000 \r\n 1 \r\n 10 \r\nTEN CRAFT\r\n 1001 \r\n");
    start();
    prog->order_mission(3);
    // Confirms that a target is left over from the random mission, so the 0 in the file shows that
    // reading the campaign record cleared it.
    ASSERT_EQ(prog->mission.ground_target, 1);
    prog->read_campaign_mission(1000);  // ten craft: no room for a ground target, and none asked for
    // The mode is set by hand because the record is read directly and not through the menu; it
    // decides the word on the last line.
    prog->mission.mission_mode = 2;
    EXPECT_THROW(prog->launch(), ProgramSwitch);
    EXPECT_EQ(folder.read("MISSION.DAT"), " 0 \r\n 1 \r\n 10 \r\n 0 \r\nCAMPAIGN\r\n");
}

TEST_F(MainScreenTest, PreparedMissionsAreWrittenAsTheyStand) {
    start();
    prog->mission.wingmen_ready = 1;
    prog->mission.mission_mode = 2;
    prog->mission.waypoint_count = 3;
    // Waypoints count from 1, so the entry at index 0 is a filler that never reaches the file.
    prog->mission.craft_at_waypoint = {0, 4, 5, 6};
    prog->mission.ground_target = 2;
    EXPECT_THROW(prog->launch(), ProgramSwitch);
    // The order is wing count, waypoint count, one craft number per waypoint, ground target and
    // mode name. That makes waypoints + 4 lines, 7 here and 5 for the single waypoint of instant
    // action. Comparing the whole text also fixes the blanks around the numbers.
    EXPECT_EQ(folder.read("MISSION.DAT"), " 1 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 2 \r\nCAMPAIGN\r\n");
}

}  // namespace
}  // namespace vx::test
