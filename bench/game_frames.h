#pragma once
// The game's own frames for the present benchmarks: the heaviest fight in
// 640 x 480 and the mission preparation's main screen in 320 x 200.
#include <sstream>
#include <vector>

#include "bench_folders.h"
#include "combat.h"
#include "hires_surface.h"
#include "host_headless.h"
#include "picture.h"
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

// A hi-res picture, with the surface whose palette it shows.
struct HiresFrame {
    vx::Surface surface;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    vx::IndexedPicture picture() const { return {pixels.data(), width, height, &surface.palette()}; }
};

inline HiresFrame hires_frame(const vx::HiresSurface& hires) {
    const std::size_t size = static_cast<std::size_t>(hires.width()) * static_cast<std::size_t>(hires.height());
    return {hires.surface(), std::vector<std::uint8_t>(hires.pixels(), hires.pixels() + size), hires.width(),
            hires.height()};
}

// The fight's hi-res picture at factor n. The mirror starts after combat's
// start-up, so the cockpit drawn there is in blocks; everything of the
// fight's frames is drawn precisely.
inline HiresFrame hires_fight_frame(int n) {
    BenchCombat bench(worst_case_mission);
    vx::HiresSurface hires(bench.host.surface(), n, n);
    for (int frame = 0; frame < 3; ++frame) {
        set_worst_case_fight(bench.combat.world);
        bench.combat.run_frame();
    }
    return hires_frame(hires);
}

// The mission preparation's main screen drawn with a hi-res picture at
// factor n from the start.
inline HiresFrame hires_mission_preparation_frame(int n) {
    vx::test::GameFolder folder;
    std::istringstream script("hires " + std::to_string(n) + "\nrun 10\nquit\n");
    std::ostringstream out, err;
    vx::HeadlessHost host(script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5});
    vx::run_system(host, "VX_M", vx::make_program);
    return hires_frame(*host.hires());
}
