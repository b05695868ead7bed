// Presenting a frame: the indexed surface through its palette into ARGB8888
// pixels, as the window host fills its texture, beside SDL_BlitSurface doing
// the same conversion from an 8-bit surface and a plain copy of the output.
// The frames are the game's own: the heaviest fight in 640 x 480 and the
// mission preparation's main screen in 320 x 200.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game_frames.h"
#include "present.h"
#include "random.h"
#include "surface.h"

namespace {

// A busy picture: lines of every colour of the mode over the whole surface,
// colours side by side at random (the game's screens have runs and ramps).
vx::Surface busy_surface(vx::ScreenMode mode) {
    vx::Surface surface;
    surface.set_mode(mode);
    vx::Random random(7);
    for (int i = 0; i < 3000; ++i) {
        const float x1 = random.next() * 700 - 30, y1 = random.next() * 540 - 30;
        const float x2 = random.next() * 700 - 30, y2 = random.next() * 540 - 30;
        surface.draw_line(x1, y1, x2, y2, random.next() * 256);
    }
    return surface;
}

void convert(benchmark::State& state, const vx::Surface& surface) {
    std::vector<std::uint32_t> texture(static_cast<std::size_t>(surface.width()) * surface.height());
    for (auto _ : state) {
        vx::convert_frame(surface, texture.data(), surface.width());
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(texture.size() * 4));
}
void present_convert(benchmark::State& state, vx::ScreenMode mode) { convert(state, game_frame(mode)); }
BENCHMARK_CAPTURE(present_convert, 640x480, vx::ScreenMode::high);
BENCHMARK_CAPTURE(present_convert, 320x200, vx::ScreenMode::low);

// Each kernel on the game's frame, for the machines that take another way
// than this one; a kernel this CPU does not run is skipped.
void present_convert_kernel(benchmark::State& state, vx::ScreenMode mode, vx::PresentKernel kernel) {
    const std::vector<vx::PresentKernel> kernels = vx::present_kernels();
    if (std::find(kernels.begin(), kernels.end(), kernel) == kernels.end()) {
        state.SkipWithError("skipped: this CPU does not run this kernel");
        return;
    }
    const vx::Surface surface = game_frame(mode);
    std::vector<std::uint32_t> texture(static_cast<std::size_t>(surface.width()) * surface.height());
    for (auto _ : state) {
        vx::convert_frame(surface, texture.data(), surface.width(), kernel);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
}
// The benchmarks are named by these paths, which clang-format would space.
// clang-format off
BENCHMARK_CAPTURE(present_convert_kernel, 640x480/pairs, vx::ScreenMode::high, vx::PresentKernel::pairs);
BENCHMARK_CAPTURE(present_convert_kernel, 640x480/shuffles, vx::ScreenMode::high, vx::PresentKernel::shuffles);
BENCHMARK_CAPTURE(present_convert_kernel, 640x480/permutes, vx::ScreenMode::high, vx::PresentKernel::permutes);
BENCHMARK_CAPTURE(present_convert_kernel, 320x200/pairs, vx::ScreenMode::low, vx::PresentKernel::pairs);
BENCHMARK_CAPTURE(present_convert_kernel, 320x200/shuffles, vx::ScreenMode::low, vx::PresentKernel::shuffles);
BENCHMARK_CAPTURE(present_convert_kernel, 320x200/permutes, vx::ScreenMode::low, vx::PresentKernel::permutes);
// clang-format on

void present_convert_busy(benchmark::State& state, vx::ScreenMode mode) { convert(state, busy_surface(mode)); }
BENCHMARK_CAPTURE(present_convert_busy, 640x480, vx::ScreenMode::high);
BENCHMARK_CAPTURE(present_convert_busy, 320x200, vx::ScreenMode::low);

// A palette that changes before every frame (a fade): the conversion's
// colours are rebuilt each time.
void present_convert_new_palette(benchmark::State& state, vx::ScreenMode mode) {
    vx::Surface surface = game_frame(mode);
    std::vector<std::uint32_t> texture(static_cast<std::size_t>(surface.width()) * surface.height());
    int level = 0;
    for (auto _ : state) {
        level = (level + 1) & 63;
        for (int i = 0; i < surface.colour_count(); ++i) surface.set_palette_rgb(i, level, i & 63, 63 - level);
        vx::convert_frame(surface, texture.data(), surface.width());
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(present_convert_new_palette, 640x480, vx::ScreenMode::high);
BENCHMARK_CAPTURE(present_convert_new_palette, 320x200, vx::ScreenMode::low);

void present_sdl_blit(benchmark::State& state, vx::ScreenMode mode) {
    const vx::Surface surface = game_frame(mode);
    const int w = surface.width(), h = surface.height();
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto colours = vx::palette_argb(surface);
    SDL_Color palette[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = colours[static_cast<std::size_t>(i)];
        palette[i] = {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255};
    }
    SDL_SetPaletteColors(indexed->format->palette, palette, 0, 256);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<Uint8*>(indexed->pixels) + y * indexed->pitch, surface.pixels() + y * w,
                    static_cast<std::size_t>(w));
    for (auto _ : state) {
        SDL_BlitSurface(indexed, nullptr, argb, nullptr);
        benchmark::DoNotOptimize(argb->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * w * h * 4LL);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(indexed);
}
BENCHMARK_CAPTURE(present_sdl_blit, 640x480, vx::ScreenMode::high);
BENCHMARK_CAPTURE(present_sdl_blit, 320x200, vx::ScreenMode::low);

void present_memcpy(benchmark::State& state, vx::ScreenMode mode) {
    vx::Surface surface;
    surface.set_mode(mode);
    const std::size_t bytes = static_cast<std::size_t>(surface.width()) * surface.height() * 4;
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes));
}
BENCHMARK_CAPTURE(present_memcpy, 640x480, vx::ScreenMode::high);
BENCHMARK_CAPTURE(present_memcpy, 320x200, vx::ScreenMode::low);

}  // namespace
