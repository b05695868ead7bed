#pragma once
// A combat program on a headless host, built but not started: a test sets the
// world values a step reads, runs the step and looks at the result. `mirror`
// runs the same random sequence as the program, so a test can tell which
// numbers a step is going to draw.
#include <gtest/gtest.h>

#include <sstream>

#include "combat.h"
#include "host_headless.h"
#include "random.h"

namespace vx::test {

inline constexpr std::uint32_t combat_test_seed = 12345;

inline HeadlessOptions seeded_options() {
    HeadlessOptions options;
    options.seed = combat_test_seed;
    return options;
}

class CombatStep : public ::testing::Test {
protected:
    CombatStep() {
        screen.set_mode(ScreenMode::high);
        w.sound = 0;
        w.turn_x = 0;
        w.turn_y = 0;
    }

    // A wave of `count` craft at waypoint 1, in combat.
    void start_wave(int count) {
        w.waypoint_count = 1;
        w.waypoint_index = 1;
        w.enemies_at_waypoint[1] = static_cast<float>(count);
        w.combat_active = 1;
    }

    void place_enemy(int i, float x, float y, float size, float vx = 0, float vy = 1, float hp = 15) {
        w.enemy_x[i] = x;
        w.enemy_y[i] = y;
        w.enemy_size[i] = size;
        w.enemy_vx[i] = vx;
        w.enemy_vy[i] = vy;
        w.enemy_hp[i] = hp;
    }

    void place_wingman(int j, float x, float y, float size, float vx = 0, float vy = 0, float hp = 30) {
        w.wingman_x[j] = x;
        w.wingman_y[j] = y;
        w.wingman_size[j] = size;
        w.wingman_vx[j] = vx;
        w.wingman_vy[j] = vy;
        w.wingman_hp[j] = hp;
    }

    // Pixels of the surface that are not colour 0.
    int lit_pixels() const {
        int lit = 0;
        for (int i = 0; i < screen.width() * screen.height(); ++i) lit += screen.pixels()[i] != 0;
        return lit;
    }

    int pixels_of(int colour) const {
        int count = 0;
        for (int i = 0; i < screen.width() * screen.height(); ++i) count += screen.pixels()[i] == colour;
        return count;
    }

    std::istringstream script;
    std::ostringstream out, err;
    HeadlessHost host{script, out, err, seeded_options()};
    CombatProgram combat{host};
    World& w = combat.world;
    Surface& screen = host.surface();
    Random mirror{combat_test_seed};
};

}  // namespace vx::test
