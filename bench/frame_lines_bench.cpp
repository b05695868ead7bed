// The lines of one worst-case combat frame at the velocity limit, exactly as
// the surface drew them (end pixels, colour, dash pattern, viewport), drawn
// again by the surface and by a plain loop that sets the same pixels. The
// difference is what the line drawing's run and fixed-point paths save a
// frame, beside the frame itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_folders.h"
#include "bench_skip.h"
#include "combat.h"
#include "surface.h"
#include "worst_case_fight.h"

namespace {

struct FrameLine {
    int ax, ay, bx, by, colour;
    std::uint16_t pattern;
    vx::Surface::PixelBox view;
};

bool same_box(const vx::Surface::PixelBox& a, const vx::Surface::PixelBox& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// A mirror that keeps the lines the surface draws and nothing else.
class LineRecorder final : public vx::SurfaceMirror {
public:
    explicit LineRecorder(const vx::Surface& surface) : surface_(surface) {}
    std::vector<FrameLine> lines;

    void line(double, double, double, double, int ax, int ay, int bx, int by, int colour,
              std::uint16_t pattern) override {
        lines.push_back({ax, ay, bx, by, colour, pattern, surface_.viewport()});
    }
    void mode_changed() override {}
    void blocks_from_surface(int, int, int, int) override {}
    void fill_blocks(int, int, int, int, int) override {}
    void scroll_up(int) override {}
    void copy_into(vx::PixelBlock&, int, int) const override {}
    void paste(const vx::PixelBlock&, int, int, int, int, int, int, int, int) override {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    const std::uint8_t* pixels() const override { return nullptr; }

private:
    const vx::Surface& surface_;
};

// One frame of the fight at its heaviest, its lines recorded.
const std::vector<FrameLine>& worst_frame_lines() {
    static const std::vector<FrameLine> lines = [] {
        BenchCombat bench(worst_case_mission);
        set_worst_case_fight(bench.combat.world, FighterPace::at_limit);
        bench.combat.run_frame();
        set_worst_case_fight(bench.combat.world, FighterPace::at_limit);
        LineRecorder recorder(bench.host.surface());
        bench.host.surface().set_mirror(&recorder);
        bench.combat.run_frame();
        bench.host.surface().set_mirror(nullptr);
        return recorder.lines;
    }();
    return lines;
}

// Draws the lines on `surface`, setting each line's viewport where it
// changes; false when the surface does not take a viewport as recorded.
bool draw_with_surface(vx::Surface& surface, const std::vector<FrameLine>& lines) {
    for (const FrameLine& l : lines) {
        if (!same_box(surface.viewport(), l.view)) {
            surface.set_viewport(static_cast<float>(l.view.x1), static_cast<float>(l.view.y1),
                                 static_cast<float>(l.view.x2), static_cast<float>(l.view.y2));
            if (!same_box(surface.viewport(), l.view)) return false;
        }
        surface.draw_line(static_cast<float>(l.ax), static_cast<float>(l.ay), static_cast<float>(l.bx),
                          static_cast<float>(l.by), static_cast<float>(l.colour), l.pattern);
    }
    return true;
}

// The plain loop: step i along the major axis has the minor offset
// floor(i * m / n + 1/2), kept by an error term; the steps outside the
// viewport's span of the major axis are skipped, and each pixel is checked
// across it.
void plain_line(std::uint8_t* pixels, const FrameLine& l) {
    const vx::Surface::PixelBox& v = l.view;
    if (v.x1 > v.x2 || v.y1 > v.y2) return;
    const long long dx = l.bx - l.ax, dy = l.by - l.ay;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const long long a0 = x_major ? l.ax : l.ay, b0 = x_major ? l.ay : l.ax;
    const long long da = x_major ? dx : dy, db = x_major ? dy : dx;
    const long long sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
    const long long n = std::llabs(da), m = std::llabs(db);
    const long long amin = x_major ? v.x1 : v.y1, amax = x_major ? v.x2 : v.y2;
    const long long bmin = x_major ? v.y1 : v.x1, bmax = x_major ? v.y2 : v.x2;
    const long long lo = std::max(0LL, sa > 0 ? amin - a0 : a0 - amax);
    const long long hi = std::min(n, sa > 0 ? amax - a0 : a0 - amin);
    if (lo > hi) return;
    long long b = b0 + sb * (n == 0 ? 0 : (2 * lo * m + n) / (2 * n));
    long long r = n == 0 ? 0 : (2 * lo * m + n) % (2 * n);
    for (long long i = lo; i <= hi; ++i) {
        const long long a = a0 + sa * i;
        const bool set = l.pattern == 0xFFFF || ((l.pattern >> (15 - (i & 15))) & 1) != 0;
        if (set && b >= bmin && b <= bmax)
            pixels[x_major ? b * 640 + a : a * 640 + b] = static_cast<std::uint8_t>(l.colour);
        r += 2 * m;
        if (r >= 2 * n) {
            r -= 2 * n;
            b += sb;
        }
    }
}

// The frame's lines, drawn once by the surface; false (the benchmark ended
// with the reason) when they cannot be drawn again as recorded.
bool drawn_once(benchmark::State& state, const std::vector<FrameLine>& lines, vx::Surface& surface) {
    if (!lines.empty() && draw_with_surface(surface, lines)) return true;
    skip_benchmark(state, "the frame's lines cannot be drawn again as recorded");
    return false;
}

void frame_lines_draw_line(benchmark::State& state) {
    const std::vector<FrameLine>& lines = worst_frame_lines();
    vx::Surface surface;
    if (!drawn_once(state, lines, surface)) return;
    for (auto _ : state) {
        draw_with_surface(surface, lines);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(frame_lines_draw_line);

void frame_lines_plain_loop(benchmark::State& state) {
    const std::vector<FrameLine>& lines = worst_frame_lines();
    vx::Surface surface;
    if (!drawn_once(state, lines, surface)) return;
    std::vector<std::uint8_t> pixels(640 * 480);
    for (const FrameLine& l : lines) plain_line(pixels.data(), l);
    if (!std::equal(pixels.begin(), pixels.end(), surface.pixels())) {
        skip_benchmark(state, "the plain loop does not set the pixels the surface sets");
        return;
    }
    for (auto _ : state) {
        for (const FrameLine& l : lines) plain_line(pixels.data(), l);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(frame_lines_plain_loop);

}  // namespace
