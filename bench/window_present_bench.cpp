// The whole present in the window under a virtual X server (software
// rendering, as on a machine without a GPU): one frame boundary of the
// window host with a changed picture, through the conversion, the texture
// upload, the scaling and the present; beside the minimal SDL loop (one
// upload, one nearest-neighbour pass) presenting the same frame into a
// window of the same size. Both at the size the window starts with on a
// 1920 x 1080 desktop (1280 x 960) and in full screen, 1920 x 1080; both
// without vsync, so that each present is timed alone. And the hi-res
// picture of the fight (--hires) in a window of 1920 x 1440 (three times the
// combat view), beside the minimal loop presenting that picture into a
// window of the same size.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "bench_folders.h"
#include "bench_skip.h"
#include "combat.h"
#include "game_frames.h"
#include "host_window.h"
#include "minimal_sdl_loop.h"
#include "virtual_display.h"

namespace {

// The window's size: the one it starts with on the desktop (or `scale`
// times the plane), or the whole desktop in full screen.
bool window_as_asked(SDL_Window* window, bool fullscreen, int scale = 2) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &width, &height);
    return fullscreen ? width == desktop_width && height == desktop_height
                      : width == scale * vx::plane_width && height == scale * vx::plane_height;
}

// Presents until the window has its size (the X server takes a moment to
// map it and to make it full screen), and a few more, so that every texture
// is made before the timing starts; an empty text when that came, else why
// not.
std::string warm_up(SDL_Window* window, bool fullscreen, const std::function<void()>& present, int scale = 2) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!window_as_asked(window, fullscreen, scale) && std::chrono::steady_clock::now() < until) {
        present();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 10; ++i) present();
    if (window_as_asked(window, fullscreen, scale)) return {};
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &width, &height);
    return "the window is " + std::to_string(width) + " x " + std::to_string(height);
}

// "opengl on llvmpipe (LLVM 15.0.6, 256 bits), 1280 x 960": how the window
// is drawn.
std::string renderer_label(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "no renderer";
    std::string label = info.name;
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned gl_renderer = 0x1F01;
    if (label.starts_with("opengl") && SDL_GL_GetCurrentContext() && get_string && get_string(gl_renderer))
        label += std::string(" on ") + reinterpret_cast<const char*>(get_string(gl_renderer));
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    return label + ", " + std::to_string(width) + " x " + std::to_string(height);
}

// The window of the present benchmarks: unpaced, silent, never held.
vx::WindowOptions unpaced_window() {
    vx::WindowOptions options;
    options.fps = 0;
    options.sound = false;
    options.pause_without_focus = false;
    return options;
}

// One boundary after another, each with a new picture (one pixel changes).
void measure_presents(benchmark::State& state, vx::WindowHost& host) {
    int colour = 0;
    for (auto _ : state) {
        colour ^= 1;
        host.surface().plot_pixel(0, 0, static_cast<float>(colour));
        host.frame_boundary();
    }
    state.SetLabel(renderer_label(host.display().window()));
}

void present_window(benchmark::State& state, vx::ScreenMode mode, bool fullscreen) {
    std::string why_not;
    if (!VirtualDisplay::get(why_not)) return skip_benchmark(state, why_not);
    vx::WindowOptions options = unpaced_window();
    options.fullscreen = fullscreen;
    std::optional<vx::WindowHost> host;
    try {
        host.emplace(options);
    } catch (const std::runtime_error& error) {
        return skip_benchmark(state, error.what());
    }
    host->surface() = game_frame(mode);
    why_not = warm_up(host->display().window(), fullscreen, [&] { host->frame_boundary(); });
    if (!why_not.empty()) return skip_benchmark(state, why_not);
    measure_presents(state, *host);
}

void present_minimal_loop(benchmark::State& state, vx::ScreenMode mode, bool fullscreen) {
    std::string why_not;
    if (!VirtualDisplay::get(why_not)) return skip_benchmark(state, why_not);
    std::optional<MinimalSdlLoop> loop;
    try {
        loop.emplace(vx::picture_of(game_frame(mode)), fullscreen, false);
    } catch (const std::runtime_error& error) {
        return skip_benchmark(state, error.what());
    }
    why_not = warm_up(loop->window(), fullscreen, [&] {
        loop->take_events();
        loop->present();
    });
    if (!why_not.empty()) return skip_benchmark(state, why_not);
    for (auto _ : state) {
        loop->take_events();
        loop->present();
    }
    state.SetLabel(renderer_label(loop->window()));
}

// The size of the hi-res benchmarks: three times the combat view.
constexpr int hires_scale = 3;

// The window host with --hires in a window of 1920 x 1440, the fight drawn
// through it from combat's start-up on; then, as above, one boundary with a
// changed picture after another.
void present_window_hires(benchmark::State& state) {
    std::string why_not;
    if (!VirtualDisplay::get(why_not)) return skip_benchmark(state, why_not);
    vx::WindowOptions options = unpaced_window();
    options.window_scale = hires_scale;
    options.hires = true;
    BenchCombatFolder folder(worst_case_mission);
    std::optional<vx::WindowHost> host;
    try {
        host.emplace(options);
    } catch (const std::runtime_error& error) {
        return skip_benchmark(state, error.what());
    }
    vx::CombatProgram combat(*host);
    why_not = warm_up(
        host->display().window(), false, [&] { host->frame_boundary(); }, hires_scale);
    if (!why_not.empty()) return skip_benchmark(state, why_not);
    combat.start_up();
    for (int frame = 0; frame < 3; ++frame) {
        set_worst_case_fight(combat.world);
        combat.run_frame();
    }
    const vx::HiresSurface* hires = host->hires();
    if (!hires || hires->width() != hires_scale * vx::plane_width)
        return skip_benchmark(state, "the hi-res picture is not 1920 x 1440");
    measure_presents(state, *host);
}

void present_minimal_loop_hires(benchmark::State& state) {
    std::string why_not;
    if (!VirtualDisplay::get(why_not)) return skip_benchmark(state, why_not);
    const HiresFrame frame = hires_fight_frame(hires_scale);
    std::optional<MinimalSdlLoop> loop;
    try {
        loop.emplace(frame.picture(), false, false, hires_scale);
    } catch (const std::runtime_error& error) {
        return skip_benchmark(state, error.what());
    }
    why_not = warm_up(
        loop->window(), false,
        [&] {
            loop->take_events();
            loop->present();
        },
        hires_scale);
    if (!why_not.empty()) return skip_benchmark(state, why_not);
    for (auto _ : state) {
        loop->take_events();
        loop->present();
    }
    state.SetLabel(renderer_label(loop->window()));
}

struct PresentCase {
    const char* name;
    vx::ScreenMode mode;
    bool fullscreen;
};
constexpr PresentCase present_cases[] = {
    {"640x480/1280x960", vx::ScreenMode::high, false},
    {"320x200/1280x960", vx::ScreenMode::low, false},
    {"640x480/1920x1080", vx::ScreenMode::high, true},
    {"320x200/1920x1080", vx::ScreenMode::low, true},
};

const bool registered = [] {
    using Function = void (*)(benchmark::State&, vx::ScreenMode, bool);
    const std::pair<const char*, Function> functions[] = {{"present_window/", present_window},
                                                          {"present_minimal_loop/", present_minimal_loop}};
    for (const auto& [name, function] : functions) {
        for (const PresentCase& c : present_cases)
            benchmark::RegisterBenchmark((std::string(name) + c.name).c_str(), function, c.mode, c.fullscreen)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
    using Hires = void (*)(benchmark::State&);
    const std::pair<const char*, Hires> hires_functions[] = {
        {"present_window_hires/640x480x3/1920x1440", present_window_hires},
        {"present_minimal_loop/1920x1440", present_minimal_loop_hires}};
    for (const auto& [name, function] : hires_functions)
        benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
