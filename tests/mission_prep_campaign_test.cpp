// The campaign loader: scanning CAMP1.VTX to the current mission, markers,
// briefing lines split at commas, the route diagram and counts, the
// delivered campaign, and malformed campaign files.
#include <gtest/gtest.h>

#include "control.h"
#include "mission_prep_fixture.h"

namespace vx::test {
namespace {

class CampaignTest : public MissionPrepTest {
protected:
    void SetUp() override {
        build();
        screen().set_mode(ScreenMode::high);
    }

    // The message of the fatal error that reading mission m stops with, or
    // empty when it reads.
    std::string failure(const std::string& campaign, float m) {
        folder.write("CAMP1.VTX", campaign);
        try {
            prog->read_campaign_mission(m);
        } catch (const FatalError& error) {
            return error.what();
        }
        return "";
    }

    std::string line(int row) const {
        std::string text = row_text(row, 4, 60);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

// Earlier missions' words are read as numbers on the way: words count as 0,
// "9 LIVES" as 9. Missions end at the first item worth more than 999.
const char* const sample_campaign =
    " 1000 \r\n 1 \r\n 4 \r\nFIRST,PART TWO\r\n9 LIVES\r\n"
    " 1001 \r\n 2 \r\n 3 \r\n 1 \r\nzip2\r\nALPHA, BRAVO\r\n999 IS SHOWN\r\nzip1\r\n\r\nLAST\r\n"
    " 1002 \r\n 1 \r\n 2 \r\nONLY,THIS\r\n1200 MEN END THE TEXT\r\nNEVER SHOWN\r\n";

TEST_F(CampaignTest, ScanFindsTheMissionAndShowsItsLinesSplitAtCommas) {
    folder.write("CAMP1.VTX", sample_campaign);
    prog->mission.ground_target = 1;
    prog->read_campaign_mission(1000);
    EXPECT_EQ(prog->mission.waypoint_count, 1);
    EXPECT_EQ(prog->mission.craft_at_waypoint[1], 4);
    EXPECT_EQ(prog->mission.ground_target, 0);  // no marker: none, whatever was chosen before
    EXPECT_EQ(line(3), "FIRST");
    EXPECT_EQ(line(4), "PART TWO");
    EXPECT_EQ(line(5), "9 LIVES");
    EXPECT_EQ(line(6), "");
}

TEST_F(CampaignTest, MarkersSetTheGroundTargetAndAreNotShown) {
    folder.write("CAMP1.VTX", sample_campaign);
    prog->read_campaign_mission(1001);
    EXPECT_EQ(prog->mission.waypoint_count, 2);
    EXPECT_EQ(prog->mission.craft_at_waypoint[1], 3);
    EXPECT_EQ(prog->mission.craft_at_waypoint[2], 1);
    EXPECT_EQ(prog->mission.ground_target, 1);  // zip2, then zip1
    EXPECT_EQ(line(3), "ALPHA");
    EXPECT_EQ(line(4), "BRAVO");
    EXPECT_EQ(line(5), "999 IS SHOWN");
    EXPECT_EQ(line(6), "");  // an empty line is a blank briefing line
    EXPECT_EQ(line(7), "LAST");

    screen().clear_surface();
    prog->read_campaign_mission(1002);
    EXPECT_EQ(line(3), "ONLY");
    EXPECT_EQ(line(4), "THIS");
    EXPECT_EQ(line(5), "");
    EXPECT_EQ(line(6), "");
}

TEST_F(CampaignTest, RouteSquaresStandOnTheBoxTopEdge) {
    prog->mission.waypoint_count = 2;
    prog->mission.craft_at_waypoint = {0, 4, 1};
    prog->draw_route_diagram();
    prog->print_route_counts();
    // Four craft at waypoint 1 (x 175..185): tops at 230, 240, 250, 260.
    const struct {
        float x, y;
        int colour;
    } pixels[] = {
        {180, 229, 0},  {180, 230, 12}, {180, 235, 12}, {180, 236, 0},  {180, 240, 12}, {180, 250, 12},
        {180, 260, 12}, {180, 265, 12}, {180, 266, 0},  {318, 244, 0},  {318, 245, 12}, {318, 250, 12},
        {318, 251, 0},  {100, 250, 13}, {100, 320, 13}, {320, 320, 13}, {321, 320, 0},  {40, 245, 13},
    };
    for (const auto& p : pixels) EXPECT_EQ(screen().read_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(row_text(28, 7, 13), "WAYPOINTS: 2 ");
    EXPECT_EQ(row_text(28, 47, 12), "CRAFT: 4  1 ");
}

TEST_F(CampaignTest, DeliveredCampaignRisesInDifficultyToTheLastMission) {
    float previous_total = 0;
    for (int m = 1000; m <= 1009; ++m) {
        SCOPED_TRACE(m);
        screen().clear_surface();
        prog->mission.ground_target = 0;
        prog->read_campaign_mission(static_cast<float>(m));
        const int n = static_cast<int>(prog->mission.waypoint_count);
        ASSERT_TRUE(n >= 1 && n <= 4) << n;  // the route diagram has room for four
        float total = 0;
        for (int i = 1; i <= n; ++i) {
            EXPECT_TRUE(prog->mission.craft_at_waypoint[i] >= 1 && prog->mission.craft_at_waypoint[i] <= 10);
            total += prog->mission.craft_at_waypoint[i];
        }
        EXPECT_GE(total, previous_total);
        previous_total = total;
        EXPECT_NE(line(3), "");
        // A ground target still fits the first wave of the combat tables.
        if (prog->mission.ground_target == 1) {
            EXPECT_LE(prog->mission.craft_at_waypoint[1] + 1, 10);
        }
    }
    EXPECT_GT(previous_total, 20);
    EXPECT_EQ(folder.read("CURRENT.VTX"), " 1000 \r\n");
}

TEST_F(CampaignTest, MalformedCampaignFilesStopNamingTheFile) {
    const struct {
        const char* campaign;
        float mission;
        const char* fault;
    } cases[] = {
        {" 1000 \r\n 1 \r\n 2 \r\nX\r\n 9999 \r\n", 1005, "mission 1005 is not in the file"},
        {" 1000 \r\n 1 \r\n 2 \r\nLINE\r\n", 1000, "ends before the number that closes it"},
        {" 1000 \r\n 1 \r\n 2 \r\n", 1000, "ends before the number that closes it"},
        {" 1000 \r\n 3 \r\n 2 \r\n", 1000, "ends before its craft counts"},
        {" 1000 \r\n", 1000, "ends before its waypoint count"},
        {" 1000 \r\n 11 \r\n 1 \r\n 1 \r\n", 1000, "11 waypoints"},
        {" 1000 \r\n 0 \r\n 9999 \r\n", 1000, "0 waypoints"},
        {" 1000 \r\n 2 \r\n 3 \r\n 11 \r\nX\r\n 9999 \r\n", 1000, "11 craft at waypoint 2"},
        {" 1000 \r\n 1 \r\n-1 \r\nX\r\n 9999 \r\n", 1000, "-1 craft at waypoint 1"},
        {" 1000 \r\n 2 \r\n 10 \r\n 1 \r\nzip1\r\n 9999 \r\n", 1000, "10 craft and a ground target at waypoint 1"},
        {" 1000 \r\n 1 \r\n 1 \r\nTHE 40000 RAIDERS\r\n 1001 \r\n 1 \r\n 1 \r\n 9999 \r\n", 1001, "16-bit"},
        {" 1000 \r\n 1 \r\n 1 \r\nA -32769 DROP\r\n 1001 \r\n 1 \r\n 1 \r\n 9999 \r\n", 1001, "16-bit"},
    };
    for (const auto& c : cases) {
        const std::string message = failure(c.campaign, c.mission);
        EXPECT_NE(message.find("CAMP1.VTX"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
    // Only the record's own marker asks for a ground target: a flag an
    // earlier choice left set does not, and with "zip2" every craft is a
    // ground target and none is added.
    prog->mission.ground_target = 1;
    EXPECT_EQ(failure(" 1000 \r\n 1 \r\n 10 \r\nX\r\n 9999 \r\n", 1000), "");
    EXPECT_EQ(prog->mission.ground_target, 0);
    EXPECT_EQ(failure(" 1000 \r\n 1 \r\n 10 \r\nzip2\r\n 9999 \r\n", 1000), "");
    EXPECT_EQ(failure(" 1000 \r\n 1 \r\n 9 \r\nzip1\r\n 9999 \r\n", 1000), "");
    // The largest 16-bit values are words like any other.
    EXPECT_EQ(failure(" 1000 \r\n 1 \r\n 1 \r\n32767 -32768\r\n 1001 \r\n 1 \r\n 2 \r\nX\r\n 9999 \r\n", 1001), "");
    EXPECT_EQ(prog->mission.craft_at_waypoint[1], 2);
}

TEST_F(CampaignTest, MissingCampaignFilesAreNotFound) {
    for (const char* file : {"CURRENT.VTX", "CAMP1.VTX"}) {
        build("buttons 1\n");
        folder.remove(file);
        try {
            prog->load_campaign_mission();
            ADD_FAILURE() << "no error without " << file;
        } catch (const FatalError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("File not found: ") + file + " (in " + folder.path().string() + ")");
        }
        folder.write("CURRENT.VTX", " 1000 \r\n");
        folder.write("CAMP1.VTX", sample_campaign);
    }
}

TEST_F(CampaignTest, BriefingEndsWithAClickOrAKeyInCampaignMode) {
    folder.write("CAMP1.VTX", sample_campaign);
    folder.write("CURRENT.VTX", " 1001 \r\n");
    for (const bool by_key : {false, true}) {
        build(by_key ? "" : "run 3\nbuttons 1\n");
        bool seen = false;
        host->on_tick = [this, by_key, &seen] {
            if (by_key && host->ticks == 4) host->keys().push("x");
            // The briefing in the 640 x 480 mode with its own palette.
            if (!seen && screen().mode() == ScreenMode::high && line(3) == "ALPHA") {
                seen = true;
                EXPECT_EQ(screen().palette()[13], (Rgb6{0, 40, 1}));
                EXPECT_EQ(screen().palette()[5], (Rgb6{30, 30, 30}));
                EXPECT_EQ(screen().read_pixel(0, 0), 0);
                EXPECT_EQ(screen().read_pixel(10, 240), 10);
                EXPECT_EQ(screen().read_pixel(320, 440), 0);  // the dividing groove
                EXPECT_EQ(row_text(28, 47, 12), "CRAFT: 3  1 ");
            }
        };
        prog->load_campaign_mission();
        EXPECT_TRUE(seen);
        EXPECT_GE(host->ticks, 4);
        EXPECT_EQ(prog->mission.mission_mode, 2);
        EXPECT_EQ(prog->mission.waypoint_count, 2);
        EXPECT_EQ(prog->mission.ground_target, 1);
        EXPECT_EQ(screen().mode(), ScreenMode::low);
        EXPECT_EQ(screen().palette()[130], (Rgb6{0, 0, 30}));
    }
}

}  // namespace
}  // namespace vx::test
