// Memory: the peak resident size of one process running a whole road on
// the headless host: a new pilot in VT_M, a campaign mission with a ground
// target chosen in VX_M, ZEK2 flown to the waypoint and to the pilot's
// death, ZEK_D, and back to VT_M.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "child_process.h"
#include "test_folders.h"

using vx::test::ChildProcess;

namespace {

const char* const to_combat = R"(run 5
type bob
key ENTER
run 20
click 400 5
until VX_M 50
run 5
click 50 165
run 10
click 250 165
run 10
click 50 50
run 10
click 50 195
until ZEK2 100
key TAB
)";

// Frames of combat at most before the road is given up.
constexpr int most_frames = 20000;

int pointer(float v, int limit) { return std::clamp(static_cast<int>(std::lround(v)), 0, limit); }

void memory_road_peak_resident(benchmark::State& state) {
    for (auto _ : state) {
        vx::test::GameFolder folder;
        // The third campaign mission: its first wave has a ground target,
        // which grows until it rams the pilot who does not shoot.
        folder.write("CURRENT.VTX", " 1002 \r\n");
        ChildProcess road("VT_M", {"--headless", "--script", "-", "--seed", "3"});
        road.send(to_combat);
        std::string programs;
        bool casualty = false;
        for (int frame = 0; frame < most_frames && !casualty; ++frame) {
            // Steer at the waypoint marker, and in combat at the first live
            // enemy craft, without firing.
            road.send("world\n");
            std::map<std::string, float> world;
            while (auto line = road.read_line()) {
                if (*line == ".") break;
                if (line->rfind("started ", 0) == 0) {
                    programs += line->substr(8) + " ";
                    casualty = casualty || *line == "started ZEK_D";
                    continue;
                }
                std::istringstream fields(*line);
                std::string name;
                float value = 0;
                if (fields >> name >> value) world[name] = value;
            }
            float x = world["marker_x"], y = world["marker_y"];
            if (world["combat_active"] == 1) {
                for (int i = 1; i <= 10; ++i) {
                    const std::string n = std::string("[").append(std::to_string(i)).append("]");
                    if (world["enemy_hp" + n] == 0) continue;
                    x = world["enemy_x" + n];
                    y = world["enemy_y" + n];
                    break;
                }
            }
            if (!casualty)
                road.send("mouse " + std::to_string(pointer(x, 639)) + " " + std::to_string(pointer(480 - y, 479)) +
                          "\nrun 1\n");
        }
        road.send("run 150\nclick 440 100\nuntil VT_M 50\nrun 20\nquit\n");
        while (auto line = road.read_line()) {
            if (line->rfind("started ", 0) == 0) programs += line->substr(8) + " ";
        }
        road.finish();
        const rusage& usage = road.resource_use();
        if (programs != "VT_M VX_M ZEK2 ZEK_D VT_M ") {
            state.SkipWithError(("the road went " + programs).c_str());
            break;
        }
        state.SetLabel(programs);
        // ru_maxrss is in KiB.
        state.counters["value"] = static_cast<double>(usage.ru_maxrss) * 1024;
    }
}
BENCHMARK(memory_road_peak_resident)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
