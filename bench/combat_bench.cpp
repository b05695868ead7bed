// One combat frame in flight with the HIFI star field (401 stars), on the
// headless host: steering, stars, cockpit, navigation and the game logic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "combat.h"
#include "host_headless.h"

namespace {

namespace fs = std::filesystem;

// A game folder of its own with the files the combat program reads at
// start-up: HIFI detail and no sound, one waypoint without craft.
class BenchFolder {
public:
    BenchFolder() : previous_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "vx-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        fs::current_path(path_);
        write("VX.CFG", " 400 \r\n 0 \r\n 0 \r\n 0 \r\n");
        write("MISSION.DAT", " 0 \r\n 1 \r\n 0 \r\n 0 \r\nREGULAR\r\n");
        write("PILOT.DAT", "ACE   \r\n");
        std::string effects;
        for (int n = 0; n < 26; ++n) {
            for (int k = 0; k < 15; ++k) effects += "&h20";
            effects += "&h00\r\n";
        }
        write("VORANTEX.sfx", effects);
    }
    ~BenchFolder() {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

private:
    void write(const std::string& name, const std::string& content) {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    fs::path previous_;
    fs::path path_;
};

void combat_frame_hifi_stars(benchmark::State& state) {
    BenchFolder folder;
    // Every frame boundary passes without reading a further command.
    std::istringstream script("run 1000000000\n");
    std::ostringstream out;
    std::ostringstream err;
    vx::HeadlessHost host(script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5});
    vx::Combat combat(host);
    combat.start_up();
    combat.run_frame();  // the first boundary takes the script's command

    vx::World& w = combat.world;
    for (auto _ : state) {
        // Full speed, turning, far from the waypoint and never out of fuel.
        w.speed = w.target_speed = 5000;
        w.fuel = 30;
        w.waypoint_distance = 60000;
        w.turn_x = 25;
        w.turn_y = -18;
        w.mouse_x = 420;
        w.mouse_y = 180;
        benchmark::DoNotOptimize(combat.run_frame());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(combat_frame_hifi_stars);

}  // namespace
