// Whole runs of VX_M with the headless runner: three wingmen, each mission
// type launched in turn with MISSION.DAT checked byte for byte, and the exit
// button back to the command center.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "test_support.h"

namespace vx::test {
namespace {

// Pointer positions are driver coordinates, used unscaled by this program.
const char* const three_wingmen = R"(
    run 5
    # WING, then the first three pilots into the three slots, then close
    click 50 95
    run 10
    click 60 60
    run 10
    click 280 150
    run 10
    click 160 60
    run 10
    click 280 150
    run 10
    click 260 60
    run 10
    click 265 178
    run 10
    # MISSION
    click 50 165
    run 10
)";

const char* const launch = R"(
    click 50 195
    until ZEK2 100
    quit
)";

TEST(MissionPrepWalk, InstantActionWithThreeWingmen) {
    GameFolder folder;
    const RunResult result = run_script("VX_M", std::string(three_wingmen) + "click 50 165\nrun 10\n" + launch);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "started VX_M\nstarted ZEK2\n");
    const std::string mission = folder.read("MISSION.DAT");
    EXPECT_TRUE(mission == " 3 \r\n 1 \r\n 2 \r\n 0 \r\nREGULAR\r\n" ||
                mission == " 3 \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR\r\n" ||
                mission == " 3 \r\n 1 \r\n 4 \r\n 0 \r\nREGULAR\r\n")
        << mission;
}

// The briefing's text tells what the launch must write.
std::string mission_of_briefing(const std::string& briefing) {
    std::string waypoints;
    int n = 0;
    const std::regex way(R"(WAY: (\d+) -> CRAFT: (\d+) )");
    for (std::sregex_iterator it(briefing.begin(), briefing.end(), way), end; it != end; ++it) {
        ++n;
        EXPECT_EQ(std::stoi((*it)[1]), n);
        waypoints.append(" ").append((*it)[2].str()).append(" \r\n");
    }
    const bool target = briefing.find("comm relay & all enemy craft.") != std::string::npos ||
                        briefing.find("weapon depot & all enemy craft.") != std::string::npos;
    return " 3 \r\n " + std::to_string(n) + " \r\n" + waypoints + (target ? " 1 " : " 0 ") + "\r\nREGULAR\r\n";
}

TEST(MissionPrepWalk, RandomMissionsWithThreeWingmenAfterBriefingAndPreview) {
    for (const std::uint32_t seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(seed);
        GameFolder folder;
        HeadlessOptions options;
        options.seed = seed;
        // RANDOM, the briefing's text, a click for the preview, a click that
        // ends it, then the launch.
        const RunResult result =
            run_script("VX_M",
                       std::string(three_wingmen) +
                           "click 170 165\nrun 10\ntext\nclick 50 50\nrun 40\nclick 50 50\nrun 20\n" + launch,
                       options);
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string prefix = "started VX_M\n";
        ASSERT_EQ(result.out.substr(0, prefix.size()), prefix);
        const std::size_t end = result.out.find("\n.\n");
        ASSERT_NE(end, std::string::npos);
        const std::string briefing = result.out.substr(prefix.size(), end - prefix.size());
        EXPECT_NE(briefing.find("MISSION STATS:"), std::string::npos) << briefing;
        EXPECT_NE(briefing.find("Proceed to sector "), std::string::npos) << briefing;
        EXPECT_EQ(result.out.substr(end), "\n.\nstarted ZEK2\n");
        EXPECT_EQ(folder.read("MISSION.DAT"), mission_of_briefing(briefing)) << briefing;
    }
}

TEST(MissionPrepWalk, CampaignMissionWithThreeWingmen) {
    GameFolder folder;
    folder.write("CURRENT.VTX", " 1004 \r\n");
    const RunResult result =
        run_script("VX_M", std::string(three_wingmen) + "click 250 165\nrun 10\ntext\nclick 50 50\nrun 10\n" + launch);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("SUPPLY LINE"), std::string::npos);
    EXPECT_NE(result.out.find("WAYPOINTS: 3"), std::string::npos);
    EXPECT_NE(result.out.find("\n.\nstarted ZEK2\n"), std::string::npos);
    // Mission 1004: three waypoints of 3, 4 and 4 craft, and a weapon depot.
    EXPECT_EQ(folder.read("MISSION.DAT"), " 3 \r\n 3 \r\n 3 \r\n 4 \r\n 4 \r\n 1 \r\nCAMPAIGN\r\n");
    EXPECT_EQ(folder.read("CURRENT.VTX"), " 1004 \r\n");
}

TEST(MissionPrepWalk, ExitButtonStartsTheCommandCenter) {
    GameFolder folder;
    const RunResult result = run_script("VX_M", "run 5\nsounds\nclick 50 5\nuntil VT_M 50\nsounds\nquit\n");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string expected = "started VX_M\nfm 15\n.\nstarted VT_M\nfm 2\nfm 25\n";
    EXPECT_EQ(result.out.substr(0, expected.size()), expected);
    EXPECT_FALSE(folder.exists("MISSION.DAT"));
}

TEST(MissionPrepWalk, AMissingCampaignMissionStopsWithAMessage) {
    GameFolder folder;
    folder.write("CURRENT.VTX", " 1005 \r\n");
    folder.write("CAMP1.VTX", " 1000 \r\n 1 \r\n 2 \r\nONE MISSION\r\n 9999 \r\n");
    const RunResult result = run_script("VX_M", "run 5\nclick 50 165\nrun 10\nclick 250 165\nrun 10\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("CAMP1.VTX, mission 1005 is not in the file"), std::string::npos) << result.err;
}

// A CURRENT.VTX that holds no campaign mission number is named as the fault,
// with its value and the range, and CAMP1.VTX is not read.
TEST(MissionPrepWalk, ACurrentVtxOutsideTheCampaignStopsNamingIt) {
    GameFolder folder;
    for (const char* value : {"3", "-1000", "4242", "1000.5", "1010"}) {
        folder.write("CURRENT.VTX", std::string(" ") + value + " \r\n");
        folder.remove("CAMP1.VTX");
        const RunResult result = run_script("VX_M", "run 5\nclick 50 165\nrun 10\nclick 250 165\nrun 10\n");
        EXPECT_EQ(result.status, 1) << value;
        EXPECT_NE(result.err.find("CURRENT.VTX:"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(value), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("a whole number from 1000 to 1009"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("CAMP1.VTX"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace vx::test
