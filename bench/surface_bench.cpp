// Drawing speed of the surface: lines and filled boxes, the operations every
// frame of the game is made of.
#include <benchmark/benchmark.h>

#include <vector>

#include "random.h"
#include "surface.h"

namespace {

struct Shape {
    float x1, y1, x2, y2, colour;
};

// A fixed set of shapes over and a little beyond the 640 x 480 surface.
std::vector<Shape> make_shapes(int count) {
    vx::Random random(0x1234);
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        Shape s{};
        s.x1 = random.next() * 700 - 30;
        s.y1 = random.next() * 540 - 30;
        s.x2 = random.next() * 700 - 30;
        s.y2 = random.next() * 540 - 30;
        s.colour = random.next() * 16;
        shapes.push_back(s);
    }
    return shapes;
}

void draw_lines(benchmark::State& state) {
    const auto lines = make_shapes(1000);
    vx::Surface surface;
    for (auto _ : state) {
        for (const Shape& l : lines) surface.draw_line(l.x1, l.y1, l.x2, l.y2, l.colour);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(lines.size()));
}
BENCHMARK(draw_lines);

void draw_horizontal_lines(benchmark::State& state) {
    const auto lines = make_shapes(1000);
    vx::Surface surface;
    for (auto _ : state) {
        for (const Shape& l : lines) surface.draw_line(l.x1, l.y1, l.x2, l.y1, l.colour);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(lines.size()));
}
BENCHMARK(draw_horizontal_lines);

void fill_boxes(benchmark::State& state) {
    const auto boxes = make_shapes(200);
    vx::Surface surface;
    for (auto _ : state) {
        for (const Shape& b : boxes) surface.fill_box(b.x1, b.y1, b.x2, b.y2, b.colour);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(boxes.size()));
}
BENCHMARK(fill_boxes);

void draw_circles(benchmark::State& state) {
    const auto circles = make_shapes(200);
    vx::Surface surface;
    for (auto _ : state) {
        for (const Shape& c : circles) surface.draw_arc(c.x1, c.y1, c.x2 / 4, c.colour);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(circles.size()));
}
BENCHMARK(draw_circles);

}  // namespace
