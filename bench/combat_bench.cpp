// One combat frame in flight with the HIFI star field (401 stars), on the
// headless host: steering, stars, cockpit, navigation and the game logic.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_folders.h"
#include "combat.h"
#include "host_headless.h"

namespace {

void combat_frame_hifi_stars(benchmark::State& state) {
    BenchCombat bench(" 0 \r\n 1 \r\n 0 \r\n 0 \r\nREGULAR\r\n");  // one waypoint without craft
    vx::CombatProgram& combat = bench.combat;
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
