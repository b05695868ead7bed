// Whole walks through the command center with the headless runner: a new
// player from the fresh installation to the mission preparation, the EXIT
// tab, and clicks that must do nothing.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vx {
namespace {

// Pointer positions are driver coordinates: x counts two units per pixel.
TEST(CommandCenterWalk, NewPlayerThroughEveryScreenToMissionPreparation) {
    test::GameFolder folder;
    const test::RunResult result = test::run_script("VT_M", R"(
# the fresh installation opens the callsign entry
run 5
type bob
key ENTER
run 20
# OPTION tab, then HIFI, FULL and BACK TO MAIN
click 40 190
run 20
click 420 76
click 400 108
click 300 140
run 20
# PILOT STATISTICS, and back with a click anywhere
click 300 108
run 20
click 40 60
run 20
# BEGIN
click 400 5
until VX_M 50
    )");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, 25), "started VT_M\nstarted VX_M");
    EXPECT_EQ(folder.read("PILOT.DAT"), "BOB   \r\n");
    EXPECT_EQ(folder.read("BOB.PLT"), "0\r\n");
    EXPECT_EQ(folder.read("BOB.AVE"), "-1\r\n");
    EXPECT_EQ(folder.read("VX.CFG"), " 400 \r\n 2 \r\n 0 \r\n 0 \r\n");
}

// A detail above the combat star tables stops the combat program alone; the
// other programs read it, and the options screen repairs it.
TEST(CommandCenterWalk, ADetailAboveTheStarTablesStopsOnlyCombatAndTheOptionsRepairIt) {
    test::GameFolder folder;
    folder.write("VX.CFG", " 500 \r\n 2 \r\n 0 \r\n 0 \r\n");
    folder.write("PILOT.DAT", "BOB   \r\n");
    folder.write("BOB.PLT", "0\r\n");
    folder.write("BOB.AVE", "-1\r\n");
    folder.write("MISSION.DAT", " 0 \r\n 1 \r\n 2 \r\n 0 \r\nREGULAR\r\n");

    const test::RunResult combat = test::run_script("ZEK2", "run 5\n");
    EXPECT_EQ(combat.status, 1);
    EXPECT_NE(combat.err.find("VX.CFG: detail 500 is above 400"), std::string::npos) << combat.err;
    for (const char* program : {"VX_M", "ZEK_D"}) {
        const test::RunResult other = test::run_script(program, "run 5\nexpect " + std::string(program) + "\n");
        EXPECT_EQ(other.status, 0) << program << ": " << other.err;
    }

    // OPTION tab, HIGH, BACK TO MAIN; then combat flies.
    const test::RunResult repaired = test::run_script("VT_M", R"(
run 20
click 40 190
run 20
click 360 76
click 300 140
run 20
expect VT_M
    )");
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(folder.read("VX.CFG"), " 200 \r\n 2 \r\n 0 \r\n 0 \r\n");
    EXPECT_EQ(test::run_script("ZEK2", "run 5\nexpect ZEK2\n").status, 0);
}

TEST(CommandCenterWalk, ExitEndsTheSystem) {
    test::GameFolder folder;
    folder.write("PILOT.DAT", "BOB   \r\n");
    // The last line fails the run unless the system has ended before it.
    const test::RunResult result = test::run_script("VT_M", "run 20\nclick 318 14\nrun 60\nexpect ZEK2\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "started VT_M\n");
}

TEST(CommandCenterWalk, OnlyALeftClickAloneCounts) {
    test::GameFolder folder;
    folder.write("PILOT.DAT", "BOB   \r\n");
    const test::RunResult result = test::run_script("VT_M", R"(
run 20
sounds
# both buttons on BEGIN: nothing happens
mouse 400 5
buttons 3
run 20
expect VT_M
buttons 0
run 2
sounds
# MISSION EDITOR only clicks
click 240 76
run 20
expect VT_M
sounds
    )");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "started VT_M\n.\n.\nfm 2\n.\n");
}

TEST(CommandCenterWalk, UnsafeCallsignStopsWithAMessage) {
    test::GameFolder folder;
    folder.write("PILOT.DAT", "../BOB\r\n");
    const test::RunResult result = test::run_script("VT_M", "run 20\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("PILOT.DAT"), std::string::npos) << result.err;
    EXPECT_FALSE(folder.exists("../BOB.PLT"));
}

}  // namespace
}  // namespace vx
