// One combat frame in flight with the HIFI star field (401 stars), on the
// headless host: steering, stars, cockpit, navigation and the game logic.
#include <benchmark/benchmark.h>

#include <sstream>

#include "combat.h"
#include "combat_bench_folder.h"
#include "host_headless.h"

namespace {

void combat_frame_hifi_stars(benchmark::State& state) {
    BenchFolder folder(" 0 \r\n 1 \r\n 0 \r\n 0 \r\nREGULAR\r\n");  // one waypoint without craft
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
