// One combat frame of the heaviest fight: a full wave of ten fighters at the
// largest size, full player and enemy shot lists, three wingmen with a full
// shot list, a full spark list and an explosion under way, with the HIFI
// star field; with the fighters drifting, and with every fighter at its
// velocity limit on the afterburner.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_folders.h"
#include "combat.h"
#include "host_headless.h"
#include "worst_case_fight.h"

namespace {

void combat_frame(benchmark::State& state, FighterPace pace) {
    BenchCombat bench(worst_case_mission);
    vx::CombatProgram& combat = bench.combat;
    for (auto _ : state) {
        set_worst_case_fight(combat.world, pace);
        benchmark::DoNotOptimize(combat.run_frame());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(combat_frame, drifting, FighterPace::drifting)->Name("combat_frame_worst_case_fight");
BENCHMARK_CAPTURE(combat_frame, at_limit, FighterPace::at_limit)->Name("combat_frame_worst_case_fight_at_limit");

}  // namespace
