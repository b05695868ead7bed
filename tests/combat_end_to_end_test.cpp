// The combat program driven whole through the headless runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "rounding.h"
#include "test_support.h"

namespace vx::test {
namespace {

const char* const one_waypoint_mission = " 0 \r\n 1 \r\n 1 \r\n 0 \r\nREGULAR\r\n";

void prepare(const GameFolder& folder) {
    folder.write("VX.CFG", " 50 \r\n 0 \r\n 0 \r\n 0 \r\n");
    folder.write("MISSION.DAT", one_waypoint_mission);
    folder.write("PILOT.DAT", "ACE   \r\n");
    folder.write("ACE.PLT", "0\r\n");
    folder.write("ACE.AVE", "-1\r\n");
}

// Reads the answer to `world` up to its closing ".": the values by name, and
// whether mission preparation has started meanwhile.
struct WorldAnswer {
    std::map<std::string, float> values;
    bool mission_prep_started = false;
    bool complete = false;
};

WorldAnswer ask_world(ChildProcess& child) {
    child.send("world\n");
    WorldAnswer answer;
    while (const auto line = child.read_line()) {
        if (*line == ".") {
            answer.complete = true;
            break;
        }
        if (*line == "started VX_M") answer.mission_prep_started = true;
        std::istringstream fields(*line);
        std::string name;
        float value = 0;
        if (fields >> name >> value) answer.values[name] = value;
    }
    return answer;
}

TEST(CombatEndToEndTest, SteeringAtTheMarkerFliesTheMissionAndRecordsIt) {
    GameFolder folder;
    prepare(folder);
    ChildProcess zek2("ZEK2", {"--headless", "--script", "-", "--seed", "7"});
    zek2.send("key TAB\n");  // afterburner

    float highest_waypoint = 0;
    bool ended = false;
    int steps_taken = 0;
    for (int step = 0; step < 1500 && !ended; ++step) {
        steps_taken = step;
        const WorldAnswer world = ask_world(zek2);
        ASSERT_TRUE(world.complete) << "no answer at step " << step;
        if (world.mission_prep_started || world.values.count("waypoint_index") == 0) {
            ended = true;
            break;
        }
        highest_waypoint = std::max(highest_waypoint, world.values.at("waypoint_index"));
        // Point the mouse past the marker: the view turns toward it.
        const float mx = world.values.at("marker_x");
        const float my = world.values.at("marker_y");
        const int x = round_clamped(mx, 0, 639);
        const int y = round_clamped(480 - my, 0, 479);
        zek2.send("mouse " + std::to_string(x) + " " + std::to_string(y) + "\nrun 2\n");
    }
    EXPECT_TRUE(ended);
    // At most 125 a frame, two legs of at least 10000 and 15000: no fewer
    // than 200 frames, two a step.
    EXPECT_GT(steps_taken, 100);
    EXPECT_EQ(highest_waypoint, 1);
    const RunResult result = zek2.finish("expect VX_M\nquit\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.read("ACE.PLT"), "0\r\n 0 \r\n");
    EXPECT_EQ(folder.read("ACE.AVE"), "-1\r\n 0 \r\n");
    EXPECT_TRUE(folder.exists("MISSION.DAT"));
}

TEST(CombatEndToEndTest, EscapeAnsweredNFliesOnAndThenYAbandonsTheMission) {
    GameFolder folder;
    prepare(folder);
    const RunResult result = run_script("ZEK2",
                                        "run 3\n"
                                        "key ESC\n"
                                        "run 3\n"
                                        "key n\n"
                                        "run 3\n"
                                        "expect ZEK2\n"
                                        "world\n"
                                        "key ESC\n"
                                        "run 3\n"
                                        "key Y\n"
                                        "until VX_M 20\n",
                                        HeadlessOptions{.out_dir = ".", .seed = 7});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("waypoint_index 0"), std::string::npos);
    EXPECT_NE(result.out.find("started VX_M"), std::string::npos);
    EXPECT_FALSE(folder.exists("MISSION.DAT"));
    EXPECT_EQ(folder.read("ACE.PLT"), "0\r\n");
}

}  // namespace
}  // namespace vx::test
