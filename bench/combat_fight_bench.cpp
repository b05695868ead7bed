// One combat frame of the heaviest fight: a full wave of ten fighters at the
// largest size, full player and enemy shot lists, three wingmen with a full
// shot list, a full spark list and an explosion under way, with the HIFI
// star field.
#include <benchmark/benchmark.h>

#include <sstream>

#include "combat.h"
#include "combat_bench_folder.h"
#include "host_headless.h"
#include "worst_case_fight.h"

namespace {

void combat_frame_worst_case_fight(benchmark::State& state) {
    BenchFolder folder(worst_case_mission);
    std::istringstream script("run 1000000000\n");
    std::ostringstream out;
    std::ostringstream err;
    vx::HeadlessHost host(script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5});
    vx::Combat combat(host);
    combat.start_up();
    combat.run_frame();  // the first boundary takes the script's command

    for (auto _ : state) {
        set_worst_case_fight(combat.world);
        benchmark::DoNotOptimize(combat.run_frame());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(combat_frame_worst_case_fight);

}  // namespace
