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
    BenchCombat bench(worst_case_mission);
    vx::Combat& combat = bench.combat;
    for (auto _ : state) {
        set_worst_case_fight(combat.world);
        benchmark::DoNotOptimize(combat.run_frame());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(combat_frame_worst_case_fight);

}  // namespace
