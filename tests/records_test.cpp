// The small record files shared by the programs: settings, pilot records,
// the mission file and the campaign progress.
#include <gtest/gtest.h>

#include "campaign_progress.h"
#include "control.h"
#include "mission_file.h"
#include "number_text.h"
#include "pilot_files.h"
#include "settings.h"
#include "test_support.h"

namespace vx {
namespace {

class RecordsTest : public ::testing::Test {
protected:
    test::GameFolder folder;

    std::string fatal_message(const std::function<void()>& action) {
        try {
            action();
        } catch (const FatalError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// ------------------------------------------------------------ settings

TEST_F(RecordsTest, SettingsReadBothFormsOfTheFourthLine) {
    for (const char* fourth : {" 1 \r\n", "1\r\n"}) {
        folder.write("VX.CFG", std::string(" 400 \r\n 2 \r\n 0 \r\n") + fourth);
        const Settings s = read_settings();
        EXPECT_EQ(s.detail, 400);
        EXPECT_EQ(s.sound, 2);
        EXPECT_EQ(s.frame_pacing, 0);
        EXPECT_EQ(s.joystick, 1);
    }
}

TEST_F(RecordsTest, SettingsWriteAllFourOrTheJoystickForm) {
    write_settings({100, 1, 1, 0});
    EXPECT_EQ(folder.read("VX.CFG"), " 100 \r\n 1 \r\n 1 \r\n 0 \r\n");
    write_settings_joystick_on({400, 2, 0, 0});
    EXPECT_EQ(folder.read("VX.CFG"), " 400 \r\n 2 \r\n 0 \r\n1\r\n");
}

TEST_F(RecordsTest, BadSettingsStopWithTheFileNamed) {
    const struct {
        const char* content;
        const char* fault;
    } cases[] = {
        {" 200 \r\n 2 \r\n 0 \r\n", "VX.CFG ends after line 3: the joystick value is missing"},
        {" 200 \r\n two \r\n 0 \r\n 0 \r\n", "line 2"},
        {"", "VX.CFG is empty: the detail value is missing"},
        {" 200 \r\n\r\n\r\n\r\n", "VX.CFG ends after line 4: the sound value is missing"},  // blank lines
    };
    for (const auto& c : cases) {
        folder.write("VX.CFG", c.content);
        const std::string message = fatal_message([] { read_settings(); });
        EXPECT_NE(message.find("VX.CFG"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
    folder.remove("VX.CFG");
    EXPECT_EQ(fatal_message([] { read_settings(); }), "File not found: VX.CFG (in " + folder.path().string() + ")");
}

// Every program reads a detail above the star tables; the check that only
// combat makes refuses it, naming the file.
TEST_F(RecordsTest, DetailAboveTheStarTablesIsReadAndRefusedOnlyByTheCheck) {
    const struct {
        const char* content;
        float detail;
        bool refused;
    } cases[] = {
        {" 400 \r\n 2 \r\n 0 \r\n 0 \r\n", 400, false},
        {" 401 \r\n 2 \r\n 0 \r\n 0 \r\n", 401, true},
        {" 32768 \r\n 2 \r\n 0 \r\n 0 \r\n", 32768, true},
    };
    for (const auto& c : cases) {
        folder.write("VX.CFG", c.content);
        const Settings s = read_settings();
        EXPECT_EQ(s.detail, c.detail);
        const std::string message = fatal_message([&s] { check_star_detail(s); });
        const std::string want =
            c.refused ? "VX.CFG: detail" + number_text(c.detail) + "is above 400 (the most star points)" : "(no error)";
        EXPECT_EQ(message, want);
    }
}

TEST(Settings, ToggleFlipsOnlyZeroAndOne) {
    EXPECT_EQ(toggled(0), 1);
    EXPECT_EQ(toggled(1), 0);
    EXPECT_EQ(toggled(2), 2);
}

// ------------------------------------------------------------ pilot files

TEST_F(RecordsTest, NewPilotFilesAndMissionLinesHaveTheirExactBytes) {
    write_active_callsign("BOB   ");
    EXPECT_EQ(folder.read("PILOT.DAT"), "BOB   \r\n");
    EXPECT_EQ(read_active_callsign(), "BOB   ");
    create_pilot_files("BOB   ");
    EXPECT_EQ(folder.read("BOB.PLT"), "0\r\n");
    EXPECT_EQ(folder.read("BOB.AVE"), "-1\r\n");
    append_mission_result("BOB   ", 3, 80);
    EXPECT_EQ(folder.read("BOB.PLT"), "0\r\n 3 \r\n");
    EXPECT_EQ(folder.read("BOB.AVE"), "-1\r\n 80 \r\n");
}

TEST_F(RecordsTest, TotalsSumKillsAndAverageAccuracyAboveMinusOne) {
    const struct {
        const char* kills;
        const char* accuracy;
        float total;
        float mean;
    } cases[] = {
        {"0\r\n", "-1\r\n", 0, 0},
        {"0\r\n 3 \r\n 4 \r\n", "-1\r\n 50 \r\n 0 \r\n", 7, 25},
        {"0\r\n", "-1\r\n 0 \r\n", 0, 0},
        {"0\r\n", "-1\r\n 50 \r\n 75 \r\n", 0, 62},
        {"0\r\n", "-1\r\n 50 \r\n 77 \r\n", 0, 64},
        {"0\r\n 2 \r\n 5", "-1\r\n 50 \r\n 7", 7, 28},  // last lines without their line ends
        {"0\r\n 2 \r\n5 6", "-1\r\n 50 \r\n3,4", 13, 19},  // every number of the last lines: (50 + 3 + 4) / 3
        {"0\r\n 2 \r\n 5e", "-1\r\n 50 \r\n -", 2, 50},  // last lines cut off mid-number
        {"x", "-1\r\n 50 \r\n 1.", 0, 26},  // "1." is a number: (50 + 1) / 2
    };
    for (const auto& c : cases) {
        folder.write("ACE.PLT", c.kills);
        folder.write("ACE.AVE", c.accuracy);
        const PilotTotals t = read_pilot_totals("ACE   ");
        EXPECT_EQ(t.kills, c.total) << c.kills;
        EXPECT_EQ(t.accuracy, c.mean) << c.accuracy;
    }
}

TEST_F(RecordsTest, SelectingAnExistingPilotAgainKeepsTheTotals) {
    create_pilot_files("ACE   ");
    append_mission_result("ACE   ", 4, 50);
    const PilotTotals before = read_pilot_totals("ACE   ");
    create_pilot_files("ACE   ");
    const PilotTotals after = read_pilot_totals("ACE   ");
    EXPECT_EQ(after.kills, before.kills);
    EXPECT_EQ(after.accuracy, before.accuracy);
}

TEST(PilotFiles, CallsignsNeverNameAPathOutsideTheFolder) {
    const struct {
        const char* callsign;
        const char* stem;
    } cases[] = {
        {"BOB   ", "BOB"}, {"A-1", "A-1"},    {"../X ", "%2E%2E%2FX"}, {"A\\B", "A%5CB"},
        {"A B", "A%20B"},  {"      ", "%20"}, {"CON%", "CON%25"},
    };
    for (const auto& c : cases) EXPECT_EQ(pilot_file_stem(c.callsign), c.stem) << c.callsign;
    EXPECT_EQ(kills_file("BOB   "), "BOB.PLT");
    EXPECT_EQ(accuracy_file("BOB   "), "BOB.AVE");
}

// ------------------------------------------------------------ mission file

TEST_F(RecordsTest, MissionFileLinesForInstantActionAndCampaign) {
    MissionRecord instant;
    instant.waypoint_count = 1;
    instant.craft_at_waypoint[1] = 3;
    instant.ground_target = 1;
    write_mission_file(instant);
    EXPECT_EQ(folder.read("MISSION.DAT"), " 0 \r\n 1 \r\n 3 \r\n 1 \r\nREGULAR\r\n");

    MissionRecord campaign;
    campaign.wingmen_ready = 3;
    campaign.mission_mode = 2;
    campaign.waypoint_count = 3;
    campaign.craft_at_waypoint[1] = 2;
    campaign.craft_at_waypoint[2] = 4;
    campaign.craft_at_waypoint[3] = 10;
    write_mission_file(campaign);
    EXPECT_EQ(folder.read("MISSION.DAT"), " 3 \r\n 3 \r\n 2 \r\n 4 \r\n 10 \r\n 0 \r\nCAMPAIGN\r\n");

    const MissionFile back = read_mission_file();
    EXPECT_TRUE(back.is_campaign());
    EXPECT_EQ(back.record.wingmen_ready, 3);
    EXPECT_EQ(back.record.craft_at_waypoint[3], 10);
    EXPECT_EQ(back.target_count(), 16);
}

TEST_F(RecordsTest, MissionTargetsCountTheGroundTarget) {
    folder.write("MISSION.DAT", " 1 \r\n 1 \r\n 4 \r\n 1 \r\nREGULAR\r\n");
    const MissionFile m = read_mission_file();
    EXPECT_FALSE(m.is_campaign());
    EXPECT_EQ(m.target_count(), 5);
}

TEST_F(RecordsTest, MissionFilesTheTablesCannotHoldAreRejected) {
    const struct {
        const char* content;
        const char* fault;
    } cases[] = {
        {" 4 \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR\r\n", "wingmen"},
        {" 0 \r\n 11 \r\n", "waypoint count"},
        {" 0 \r\n 0 \r\n 0 \r\nREGULAR\r\n", "waypoint count"},
        {" 0 \r\n 1 \r\n 11 \r\n 0 \r\nREGULAR\r\n", "craft at waypoint 1"},
        {" 0 \r\n 1 \r\n 2.5 \r\n 0 \r\nREGULAR\r\n", "craft at waypoint 1"},
        {" 0 \r\n 1 \r\n 10 \r\n 1 \r\nREGULAR\r\n", "ground target"},
        {" 0 \r\n 1 \r\n 3 \r\n 3 \r\nREGULAR\r\n", "ground target"},
        {" 0 \r\n 2 \r\n 3 \r\n", "MISSION.DAT ends after line 3: the craft count of waypoint 2 is missing"},
        {" 0 \r\n 1 \r\n 3 \r\n 0 \r\n", "MISSION.DAT ends after line 4: the mission kind is missing"},
    };
    for (const auto& c : cases) {
        folder.write("MISSION.DAT", c.content);
        const std::string message = fatal_message([] { read_mission_file(); });
        EXPECT_NE(message.find("MISSION.DAT"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
}

// ------------------------------------------------------------ campaign progress

TEST_F(RecordsTest, CampaignAdvancesOnlyWhenWonAndNeverPastTheLast) {
    const struct {
        const char* current;
        float destroyed, targets;
        const char* after;
    } cases[] = {
        {" 1000 \r\n", 5, 5, " 1001 \r\n"},
        {" 1003 \r\n", 4, 5, " 1003 \r\n"},
        {" 1009 \r\n", 6, 6, " 1009 \r\n"},
    };
    for (const auto& c : cases) {
        folder.write("CURRENT.VTX", c.current);
        advance_campaign(c.destroyed, c.targets);
        EXPECT_EQ(folder.read("CURRENT.VTX"), c.after);
    }
}

}  // namespace
}  // namespace vx
