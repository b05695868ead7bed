// Drawing speed of the surface: lines and filled boxes, the operations every
// frame of the game is made of. Long random lines beside SDL's software
// renderer; the lines of a real fight (sampled by vx_line_census) beside a
// plain integer Bresenham; boxes beside a memset of the same rows and beside
// SDL_FillRect, all into 8-bit pictures of the same size.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench_skip.h"
#include "child_process.h"
#include "random.h"
#include "rounding.h"
#include "surface.h"

using vx::test::ChildProcess;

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

// --- the lines of a real fight

struct GameLines {
    std::vector<Shape> lines;
    // How long they are, for the benchmark's label.
    std::string summary;
    std::string error;
};

// Pixels a line sets before clipping, from its rounded ends.
int pixel_length(const Shape& l) {
    return std::max(std::abs(vx::round_even(l.x2) - vx::round_even(l.x1)),
                    std::abs(vx::round_even(l.y2) - vx::round_even(l.y1))) +
           1;
}

// The census's sample of a real fight's lines, taken once.
const GameLines& game_lines() {
    static const GameLines game = [] {
        GameLines g;
        ChildProcess census(VX_LINE_CENSUS, {});
        while (auto text = census.read_line()) {
            Shape l{};
            std::istringstream(*text) >> l.x1 >> l.y1 >> l.x2 >> l.y2 >> l.colour;
            g.lines.push_back(l);
        }
        census.finish();
        if (g.lines.empty()) {
            g.error = "the line census gave no lines";
            return g;
        }
        std::vector<int> lengths;
        long long sum = 0;
        for (const Shape& l : g.lines) {
            lengths.push_back(pixel_length(l));
            sum += lengths.back();
        }
        std::sort(lengths.begin(), lengths.end());
        const std::size_t n = lengths.size();
        std::ostringstream summary;
        summary << n << " lines of a fight, pixels: median " << lengths[n / 2] << ", mean "
                << (sum + static_cast<long long>(n) / 2) / static_cast<long long>(n) << ", 90 % up to "
                << lengths[n * 9 / 10];
        g.summary = summary.str();
        return g;
    }();
    return game;
}

void draw_game_lines(vx::Surface& surface, const std::vector<Shape>& lines) {
    for (const Shape& l : lines) surface.draw_line(l.x1, l.y1, l.x2, l.y2, l.colour);
}

// The same lines as plain integers: rounded ends and colour.
struct WholeLine {
    int x1, y1, x2, y2;
    std::uint8_t colour;
};

std::vector<WholeLine> whole_lines(const std::vector<Shape>& lines) {
    std::vector<WholeLine> whole;
    for (const Shape& l : lines)
        whole.push_back({vx::round_even(l.x1), vx::round_even(l.y1), vx::round_even(l.x2), vx::round_even(l.y2),
                         static_cast<std::uint8_t>(vx::round_even(l.colour) & 15)});
    return whole;
}

// The textbook integer Bresenham line, both ends included, each pixel
// checked against the 640 x 480 picture.
void bresenham(std::uint8_t* pixels, const WholeLine& l) {
    int x = l.x1, y = l.y1;
    const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
    const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x >= 0 && x < 640 && y >= 0 && y < 480) pixels[y * 640 + x] = l.colour;
        if (x == l.x2 && y == l.y2) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void lines_draw_line_game(benchmark::State& state) {
    const GameLines& game = game_lines();
    if (!game.error.empty()) {
        skip_benchmark(state, game.error);
        return;
    }
    vx::Surface surface;
    for (auto _ : state) {
        draw_game_lines(surface, game.lines);
        benchmark::DoNotOptimize(surface.pixels());
    }
    state.counters["lines"] = static_cast<double>(game.lines.size());
    state.SetLabel(game.summary);
}
BENCHMARK(lines_draw_line_game);

void lines_bresenham_game(benchmark::State& state) {
    const GameLines& game = game_lines();
    if (!game.error.empty()) {
        skip_benchmark(state, game.error);
        return;
    }
    const std::vector<WholeLine> lines = whole_lines(game.lines);
    std::vector<std::uint8_t> pixels(640 * 480);
    // The same picture as draw_line but for the steps where the two ways
    // break a tie the other way: the same work.
    vx::Surface surface;
    draw_game_lines(surface, game.lines);
    for (const WholeLine& l : lines) bresenham(pixels.data(), l);
    const long long lit = std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p != 0; });
    long long differ = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != surface.pixels()[i];
    if (differ * 100 > lit) {
        skip_benchmark(state, "the Bresenham picture differs in " + std::to_string(differ) + " pixels");
        return;
    }
    for (auto _ : state) {
        for (const WholeLine& l : lines) bresenham(pixels.data(), l);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["differing_pixels"] = static_cast<double>(differ);
}
BENCHMARK(lines_bresenham_game);

// --- boxes

// An 8-bit surface with a grey ramp for a palette.
SDL_Surface* indexed_surface() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i), 255};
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

// The rows fill_box sets: each box's rows clipped to the 640 x 480 surface.
struct Span {
    std::size_t offset, length;
    std::uint8_t colour;
};

std::vector<Span> box_spans(const std::vector<Shape>& boxes) {
    std::vector<Span> spans;
    for (const Shape& b : boxes) {
        const int left = std::max(0, static_cast<int>(std::min(b.x1, b.x2)));
        const int right = std::min(639, static_cast<int>(std::max(b.x1, b.x2)));
        const int top = std::max(0, static_cast<int>(std::min(b.y1, b.y2)));
        const int bottom = std::min(479, static_cast<int>(std::max(b.y1, b.y2)));
        if (left > right) continue;
        for (int y = top; y <= bottom; ++y)
            spans.push_back({static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(left),
                             static_cast<std::size_t>(right - left + 1), static_cast<std::uint8_t>(b.colour)});
    }
    return spans;
}

void boxes_memset(benchmark::State& state) {
    const auto boxes = whole_pixels(make_shapes(200));
    const std::vector<Span> spans = box_spans(boxes);
    std::vector<std::uint8_t> pixels(640 * 480);
    // The same pixels as fill_box, or it would not be the same work.
    vx::Surface surface;
    for (const Shape& b : boxes) surface.fill_box(b.x1, b.y1, b.x2, b.y2, b.colour);
    for (const Span& span : spans) std::memset(pixels.data() + span.offset, span.colour, span.length);
    if (!std::equal(pixels.begin(), pixels.end(), surface.pixels())) {
        skip_benchmark(state, "the spans are not the boxes fill_box fills");
        return;
    }
    for (auto _ : state) {
        for (const Span& span : spans) std::memset(pixels.data() + span.offset, span.colour, span.length);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(boxes_memset);

void boxes_sdl_fill_rect(benchmark::State& state) {
    const auto boxes = whole_pixels(make_shapes(200));
    std::vector<SDL_Rect> rects;
    for (const Shape& b : boxes) {
        const int x = static_cast<int>(std::min(b.x1, b.x2)), y = static_cast<int>(std::min(b.y1, b.y2));
        rects.push_back(
            {x, y, static_cast<int>(std::max(b.x1, b.x2)) - x + 1, static_cast<int>(std::max(b.y1, b.y2)) - y + 1});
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
