// The lines a real fight draws: the combat program flies a mission of two
// waves of ten fighters with three wingmen, on the afterburner, steering at
// the waypoint and then at the first live enemy with the guns firing, until
// the mission ends, the pilot dies or the fight has lasted `most_frames`.
// Every draw_line and draw_line_to of the game passes through this program
// (the linker wraps them); while the wave is fought, every `stride`-th
// solid line is written to standard output as "x1 y1 x2 y2 colour", in the
// game's own coordinates. A summary goes to standard error.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

#include "bench_folders.h"
#include "combat.h"
#include "host_headless.h"
#include "rounding.h"
#include "surface.h"

namespace {

constexpr std::uint64_t stride = 53;
constexpr int most_frames = 1500;

struct Line {
    float x1, y1, x2, y2, colour;
};

bool counting = false;
std::uint64_t lines_seen = 0;
std::vector<Line> sample;

void note(float x1, float y1, float x2, float y2, float colour, std::uint16_t pattern) {
    // The dashed curtain of the death sequence is no line of the fight.
    if (!counting || pattern != 0xFFFF) return;
    if (lines_seen++ % stride == 0) sample.push_back({x1, y1, x2, y2, colour});
}

// The headless host with the pilot's hand on the mouse.
class PilotHost : public vx::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    vx::MouseReading mouse() override { return hand; }
    vx::MouseReading hand{320, 240, 0};
};

int pointer(float v, int limit) { return vx::round_clamped(v, 0, limit); }

// Like a flight stick: the pointer where the target is across, and as far
// below the centre as the target is above it.
void steer(const vx::World& w, vx::MouseReading& hand) {
    float x = w.marker_x, y = w.marker_y;
    hand.buttons = 0;
    if (w.combat_active == 1) {
        for (int i = 1; i <= 10; ++i) {
            if (w.enemy_hp[static_cast<std::size_t>(i)] == 0) continue;
            x = w.enemy_x[static_cast<std::size_t>(i)];
            y = w.enemy_y[static_cast<std::size_t>(i)];
            hand.buttons = 1;
            break;
        }
    }
    hand.x = pointer(x, 639);
    hand.y = pointer(480 - y, 479);
}

}  // namespace

// The linker's names of the two functions and of the originals.
extern "C" {
void __real__ZN2vx7Surface9draw_lineEffffft(vx::Surface*, float, float, float, float, float, std::uint16_t);
void __real__ZN2vx7Surface12draw_line_toEfff(vx::Surface*, float, float, float);

void __wrap__ZN2vx7Surface9draw_lineEffffft(vx::Surface* surface, float x1, float y1, float x2, float y2, float colour,
                                            std::uint16_t pattern) {
    note(x1, y1, x2, y2, colour, pattern);
    __real__ZN2vx7Surface9draw_lineEffffft(surface, x1, y1, x2, y2, colour, pattern);
}

void __wrap__ZN2vx7Surface12draw_line_toEfff(vx::Surface* surface, float x2, float y2, float colour) {
    note(surface->current_x(), surface->current_y(), x2, y2, colour, 0xFFFF);
    __real__ZN2vx7Surface12draw_line_toEfff(surface, x2, y2, colour);
}
}

int main() {
    BenchCombatFolder folder(" 3 \r\n 2 \r\n 10 \r\n 10 \r\n 0 \r\nREGULAR\r\n");
    std::istringstream script("run 1000000000\n");
    std::ostringstream out, err;
    PilotHost host(script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5});
    vx::CombatProgram combat(host);
    int fight_frames = 0;
    try {
        combat.start_up();
        host.keys().push("\t");  // the afterburner
        while (fight_frames < most_frames) {
            steer(combat.world, host.hand);
            counting = combat.world.combat_active == 1;
            if (counting) ++fight_frames;
            if (!combat.run_frame()) break;  // the pilot was killed
        }
    } catch (const vx::ProgramSwitch&) {
        // The mission ended.
    }
    for (const Line& l : sample) std::printf("%.9g %.9g %.9g %.9g %.9g\n", l.x1, l.y1, l.x2, l.y2, l.colour);
    std::cerr << fight_frames << " frames of fight, " << lines_seen << " solid lines, " << sample.size()
              << " sampled\n";
    return sample.empty() ? 1 : 0;
}
