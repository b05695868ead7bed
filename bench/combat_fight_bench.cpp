// One combat frame of the heaviest fight: a full wave of ten fighters at the
// largest size, full player and enemy shot lists, three wingmen with a full
// shot list, a full spark list and an explosion under way, with the HIFI
// star field; with the fighters drifting, and with every fighter at its
// velocity limit on the afterburner; and both with the hi-res picture
// mirrored at three times the size (1920 x 1440).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "bench_folders.h"
#include "combat.h"
#include "hires_surface.h"
#include "host_headless.h"
#include "worst_case_fight.h"

namespace {

void combat_frame(benchmark::State& state, FighterPace pace, int hires_factor) {
    BenchCombat bench(worst_case_mission);
    vx::CombatProgram& combat = bench.combat;
    std::unique_ptr<vx::HiresSurface> hires;
    if (hires_factor > 0) hires = std::make_unique<vx::HiresSurface>(bench.host.surface(), hires_factor, hires_factor);
    for (auto _ : state) {
        set_worst_case_fight(combat.world, pace);
        benchmark::DoNotOptimize(combat.run_frame());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(combat_frame, drifting, FighterPace::drifting, 0)->Name("combat_frame_worst_case_fight");
BENCHMARK_CAPTURE(combat_frame, at_limit, FighterPace::at_limit, 0)->Name("combat_frame_worst_case_fight_at_limit");
BENCHMARK_CAPTURE(combat_frame, hires, FighterPace::drifting, 3)->Name("combat_frame_worst_case_fight_hires3");
BENCHMARK_CAPTURE(combat_frame, hires_at_limit, FighterPace::at_limit, 3)
    ->Name("combat_frame_worst_case_fight_at_limit_hires3");

}  // namespace
