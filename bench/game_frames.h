#pragma once
// The game's own frames for the present benchmarks: the heaviest fight in
// 640 x 480 and the mission preparation's main screen in 320 x 200.
#include <sstream>

#include "bench_folders.h"
#include "combat.h"
#include "host_headless.h"
#include "programs.h"
#include "surface.h"
#include "worst_case_fight.h"

inline vx::Surface fight_frame() {
    BenchCombat bench(worst_case_mission);
    for (int frame = 0; frame < 3; ++frame) {
        set_worst_case_fight(bench.combat.world);
        bench.combat.run_frame();
    }
    return bench.host.surface();
}

inline vx::Surface mission_preparation_frame() {
    vx::test::GameFolder folder;
    std::istringstream script("run 10\nquit\n");
    std::ostringstream out, err;
    vx::HeadlessHost host(script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5});
    vx::run_system(host, "VX_M", vx::make_program);
    return host.surface();
}

inline vx::Surface game_frame(vx::ScreenMode mode) {
    return mode == vx::ScreenMode::high ? fight_frame() : mission_preparation_frame();
}
