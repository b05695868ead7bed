/*
 * Shows one unchanging indexed picture in an SDL window until a quit event. The constructor
 * converts the picture to ARGB once, then makes window, renderer and texture in that order; each
 * present uploads the same pixels again, so the conversion is no part of the repeated cost.
 * run_minimal_sdl_loop picks the picture by name, then alternates take_events and present,
 * sleeping between rounds on a steady clock.
 */
#include "minimal_sdl_loop.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "game_frames.h"
#include "present.h"
#include "window_picture.h"

MinimalSdlLoop::MinimalSdlLoop(const vx::IndexedPicture& frame, bool fullscreen, bool vsync, int window_scale)
    : width_(frame.width),
      height_(frame.height),
      argb_(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    vx::convert_frame(frame, argb_.data(), width_);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    SDL_Rect desktop{};
    int scale = SDL_GetDisplayUsableBounds(0, &desktop) == 0 ? vx::default_window_scale(desktop.w, desktop.h) : 1;
    if (window_scale > 0) scale = window_scale;
    window_ =
        SDL_CreateWindow("minimal SDL loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * vx::plane_width,
                         scale * vx::plane_height, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Each step runs only if the one before worked, so a null texture_ stands for a failure of any
    // of the three.
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!texture_) {
        // Copied before close, whose SDL calls could replace the message. close is called by hand
        // because a throwing constructor never runs the destructor.
        const std::string error = SDL_GetError();
        close();
        throw std::runtime_error("cannot open the window: " + error);
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
}

MinimalSdlLoop::~MinimalSdlLoop() { close(); }

void MinimalSdlLoop::close() {
    // Reverse order of creation, as the texture belongs to the renderer and the renderer to the
    // window.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

void MinimalSdlLoop::present() {
    int output_width = 0, output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const vx::Rect d = vx::picture_layout(output_width, output_height, width_, height_, false).dest;
    const SDL_Rect dest{d.x, d.y, d.w, d.h};
    // The pitch is in bytes: 640 pixels of 4 bytes make 2560.
    SDL_UpdateTexture(texture_, nullptr, argb_.data(), width_ * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

bool MinimalSdlLoop::take_events() {
    SDL_Event event;
    // Empties the queue, dropping other events; a quit returns at once.
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) return false;
    return true;
}

int run_minimal_sdl_loop(const std::string& frame, double rate) {
    try {
        // The size of the hi-res frames' window: three times the combat view.
        constexpr int hires_scale = 3;
        // Exactly one of the two is filled after the chain below, since an unknown name throws; so
        // *plain is valid when hires is empty.
        std::optional<HiresFrame> hires;
        std::optional<vx::Surface> plain;
        if (frame == "1920x1440") hires = hires_fight_frame(hires_scale);
        else if (frame == "1920x1200") hires = hires_mission_preparation_frame(2 * hires_scale);
        else if (frame == "640x480" || frame == "320x200")
            plain = game_frame(frame == "320x200" ? vx::ScreenMode::low : vx::ScreenMode::high);
        else throw std::runtime_error("no minimal loop frame " + frame);
        MinimalSdlLoop loop(hires ? hires->picture() : vx::picture_of(*plain), false, true, hires ? hires_scale : 0);
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate));
        auto deadline = Clock::now();
        for (bool first = true; loop.take_events(); first = false) {
            loop.present();
            if (first) {
                std::printf("ready\n");
                // On a pipe stdout is buffered, and without the flush a reader could wait for the
                // line.
                std::fflush(stdout);
            }
            // A fixed grid; after a stall of more than a few frames it starts
            // again from now instead of catching up.
            deadline += period;
            const auto now = Clock::now();
            // At rate 50 the period is 20 ms: 60 ms late keeps the grid and the next rounds run
            // without sleep, 100 ms late moves the deadline to now.
            if (now - deadline > 4 * period) deadline = now;
            std::this_thread::sleep_until(deadline);
        }
        return 0;
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
