// Drawing speed of the surface: lines and filled boxes, the operations every
// frame of the game is made of, beside SDL drawing the same shapes into an
// 8-bit surface of the same size.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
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

// The same shapes on whole pixels, as SDL takes them.
std::vector<Shape> whole_pixels(std::vector<Shape> shapes) {
    for (Shape& s : shapes) {
        s.x1 = std::floor(s.x1);
        s.y1 = std::floor(s.y1);
        s.x2 = std::floor(s.x2);
        s.y2 = std::floor(s.y2);
        s.colour = std::floor(s.colour);
    }
    return shapes;
}

// Pixels the lines set on the 640 x 480 surface, each line counted alone.
long long line_pixels(const std::vector<Shape>& lines) {
    vx::Surface surface;
    long long count = 0;
    for (const Shape& l : lines) {
        surface.draw_line(l.x1, l.y1, l.x2, l.y2, 1);
        count += std::count(surface.pixels(), surface.pixels() + 640 * 480, 1);
        surface.draw_line(l.x1, l.y1, l.x2, l.y2, 0);
    }
    return count;
}

void lines_draw_line(benchmark::State& state) {
    const auto lines = whole_pixels(make_shapes(1000));
    vx::Surface surface;
    for (auto _ : state) {
        for (const Shape& l : lines) surface.draw_line(l.x1, l.y1, l.x2, l.y2, l.colour);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.counters["pixels"] = static_cast<double>(line_pixels(lines));
}
BENCHMARK(lines_draw_line);

// An 8-bit surface with a grey ramp for a palette.
SDL_Surface* indexed_surface() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i), 255};
    SDL_SetPaletteColors(surface->format->palette, palette, 0, 256);
    return surface;
}

// SDL's software renderer draws the lines in its own way of drawing lines
// (method 0, the default) or with its surface line routine (method 2).
void lines_sdl(benchmark::State& state, const char* method) {
    const auto lines = whole_pixels(make_shapes(1000));
    SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, method);
    SDL_Surface* surface = indexed_surface();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    for (auto _ : state) {
        for (const Shape& l : lines) {
            const auto c = static_cast<Uint8>(l.colour * 16);
            SDL_SetRenderDrawColor(renderer, c, c, c, 255);
            SDL_RenderDrawLine(renderer, static_cast<int>(l.x1), static_cast<int>(l.y1), static_cast<int>(l.x2),
                               static_cast<int>(l.y2));
        }
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
    }
    state.counters["pixels"] = static_cast<double>(line_pixels(lines));
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK_CAPTURE(lines_sdl, default_method, "0")->Name("lines_sdl_software_renderer");
BENCHMARK_CAPTURE(lines_sdl, line_method, "2")->Name("lines_sdl_software_renderer_line_method");

void boxes_fill_box(benchmark::State& state) {
    const auto boxes = whole_pixels(make_shapes(200));
    vx::Surface surface;
    for (auto _ : state) {
        for (const Shape& b : boxes) surface.fill_box(b.x1, b.y1, b.x2, b.y2, b.colour);
        benchmark::DoNotOptimize(surface.pixels());
    }
}
BENCHMARK(boxes_fill_box);

void boxes_sdl_fill_rect(benchmark::State& state) {
    const auto boxes = whole_pixels(make_shapes(200));
    std::vector<SDL_Rect> rects;
    for (const Shape& b : boxes) {
        const int x = static_cast<int>(std::min(b.x1, b.x2)), y = static_cast<int>(std::min(b.y1, b.y2));
        rects.push_back({x, y, static_cast<int>(std::max(b.x1, b.x2)) - x + 1, static_cast<int>(std::max(b.y1, b.y2)) - y + 1});
    }
    SDL_Surface* surface = indexed_surface();
    for (auto _ : state) {
        for (std::size_t i = 0; i < rects.size(); ++i)
            SDL_FillRect(surface, &rects[i], static_cast<Uint32>(boxes[i].colour));
        benchmark::DoNotOptimize(surface->pixels);
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(boxes_sdl_fill_rect);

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
