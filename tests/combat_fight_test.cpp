// A whole fight through the headless runner: fly to the first waypoint with
// two wingmen, hold the trigger while steering at the wave, destroy a craft,
// and fight on until the pilot dies or the mission ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "rounding.h"
#include "test_support.h"

namespace vx::test {
namespace {

struct WorldValues {
    std::map<std::string, float> values;
    std::string started;  // another program started while the answer was read
    bool complete = false;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    float operator[](const std::string& name) const {
        const auto found = values.find(name);
        return found == values.end() ? 0.0f : found->second;
    }
    static std::string entry(const char* table, int i) { return std::string(table) + "[" + std::to_string(i) + "]"; }
};

WorldValues ask_world(ChildProcess& child) {
    child.send("world\n");
    WorldValues world;
    while (const auto line = child.read_line()) {
        if (*line == ".") {
            world.complete = true;
            break;
        }
        if (line->rfind("started ", 0) == 0 && *line != "started ZEK2") world.started = line->substr(8);
        std::istringstream fields(*line);
        std::string name;
        float value = 0;
        if (fields >> name >> value) world.values[name] = value;
    }
    return world;
}

// Points the mouse at a place of the view: the view turns until the place is
// at the sight (the pointer steers the turn rates, vertically the other way).
std::string steer_at(float x, float y) {
    return "mouse " + std::to_string(round_clamped(x, 0, 639)) + " " + std::to_string(round_clamped(480 - y, 0, 479)) +
           "\n";
}

TEST(CombatFightTest, WaveIsFoughtWithTheTriggerHeldUntilDeathOrMissionEnd) {
    GameFolder folder;
    folder.write("VX.CFG", " 50 \r\n 0 \r\n 0 \r\n 0 \r\n");
    folder.write("MISSION.DAT", " 2 \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR\r\n");
    folder.write("PILOT.DAT", "ACE   \r\n");
    folder.write("ACE.PLT", "");
    folder.write("ACE.AVE", "");
    ChildProcess zek2("ZEK2", {"--headless", "--script", "-", "--seed", "7"});
    zek2.send("key TAB\n");  // afterburner to the waypoint

    bool arrived = false;
    float kills = 0;
    std::string ended_with;
    for (int step = 0; step < 5000 && ended_with.empty(); ++step) {
        const WorldValues world = ask_world(zek2);
        ASSERT_TRUE(world.complete) << "no answer at step " << step;
        if (!world.started.empty() || !world.has("waypoint_index")) {
            ended_with = world.started;
            break;
        }
        kills = world["kills"];
        float target_x = world["marker_x"];
        float target_y = world["marker_y"];
        if (!arrived && world["combat_active"] == 1) {
            arrived = true;
            zek2.send("key `\nbuttons 1\n");  // cruise speed, trigger held from here on
        }
        if (arrived) {
            const int wave = static_cast<int>(world[WorldValues::entry("enemies_at_waypoint", 1)]);
            for (int i = 1; i <= wave; ++i) {
                if (world[WorldValues::entry("enemy_hp", i)] == 0) continue;
                target_x = world[WorldValues::entry("enemy_x", i)];
                target_y = world[WorldValues::entry("enemy_y", i)];
                break;
            }
        }
        zek2.send(steer_at(target_x, target_y) + "run 1\n");
    }
    EXPECT_TRUE(arrived);
    EXPECT_GE(kills, 1);
    ASSERT_TRUE(ended_with == "ZEK_D" || ended_with == "VX_M") << "ended with '" << ended_with << "'";
    const RunResult result = zek2.finish("quit\n");
    EXPECT_EQ(result.status, 0) << result.err;
    if (ended_with == "ZEK_D") {
        EXPECT_TRUE(folder.exists("MISSION.DAT"));  // kept for a replay
        EXPECT_EQ(folder.read("ACE.PLT"), "");
    } else {
        EXPECT_NE(folder.read("ACE.PLT"), "");
    }
}

// The pilot fires twenty volleys while three wingmen fight on: the accuracy
// recorded is the pilot's own, the pilot's shots that struck per shot fired,
// however many hits the wingmen score.
TEST(CombatFightTest, AccuracyRecordedBesideThreeWingmenIsThePilotsOwn) {
    GameFolder folder;
    folder.write("VX.CFG", " 50 \r\n 0 \r\n 0 \r\n 0 \r\n");
    folder.write("MISSION.DAT", " 3 \r\n 1 \r\n 2 \r\n 0 \r\nREGULAR\r\n");
    folder.write("PILOT.DAT", "ACE   \r\n");
    folder.write("ACE.PLT", "0\r\n");
    folder.write("ACE.AVE", "-1\r\n");
    ChildProcess zek2("ZEK2", {"--headless", "--script", "-", "--seed", "7"});
    zek2.send("key TAB\n");

    enum class Phase { to_waypoint, firing, home } phase = Phase::to_waypoint;
    WorldValues last;
    std::string ended_with;
    for (int step = 0; step < 5000; ++step) {
        const WorldValues world = ask_world(zek2);
        ASSERT_TRUE(world.complete) << "no answer at step " << step;
        if (!world.started.empty() || !world.has("waypoint_index")) {
            ended_with = world.started;
            break;
        }
        last = world;
        if (phase == Phase::to_waypoint && world["combat_active"] == 1) {
            phase = Phase::firing;
            zek2.send("key `\nbuttons 1\n");  // cruise speed, trigger held
        }
        if (phase == Phase::firing && (world["volleys_fired"] >= 20 || world["combat_active"] == 0)) {
            phase = Phase::home;
            zek2.send("buttons 0\nkey TAB\n");  // on past the waypoint
        }
        float target_x = world["marker_x"];
        float target_y = world["marker_y"];
        if (phase == Phase::firing) {
            for (int i = 1; i <= 2; ++i) {
                if (world[WorldValues::entry("enemy_hp", i)] == 0) continue;
                // Half way from the sight to the craft: a gentle turn that
                // overshoots less.
                target_x = 320 + (world[WorldValues::entry("enemy_x", i)] - 320) / 2;
                target_y = 240 + (world[WorldValues::entry("enemy_y", i)] - 240) / 2;
                break;
            }
        }
        zek2.send(steer_at(target_x, target_y) + "run 1\n");
    }
    ASSERT_EQ(ended_with, "VX_M");
    const RunResult result = zek2.finish("quit\n");
    EXPECT_EQ(result.status, 0) << result.err;

    // Twenty volleys of two shots, some of which struck; the wingmen's hits
    // make `hits` larger than the volleys.
    EXPECT_EQ(last["volleys_fired"], 20);
    EXPECT_EQ(last["player_shots_fired"], 40);
    EXPECT_GT(last["player_shots_hit"], 0);
    EXPECT_GT(last["hits"], last["volleys_fired"]);
    const std::vector<std::string> lines = lines_of(folder.read("ACE.AVE"));
    ASSERT_EQ(lines.size(), 2u);
    const float accuracy = std::stof(lines[1]);
    EXPECT_GE(accuracy, 0);
    EXPECT_LE(accuracy, 100);
    EXPECT_EQ(accuracy, round_even(100 * last["player_shots_hit"] / 40));
    std::printf("[ figures  ] hits %g, volleys %g, own shots %g of which struck %g: accuracy %g\n", last["hits"],
                last["volleys_fired"], last["player_shots_fired"], last["player_shots_hit"], accuracy);
}

}  // namespace
}  // namespace vx::test
