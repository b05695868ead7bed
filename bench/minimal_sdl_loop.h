#pragma once
// The least an SDL program does to show a frame: the frame converted once,
// then each present uploads it into a streaming texture, copies that to its
// place in the window in one nearest-neighbour pass and presents. The
// yardstick of the window host's present.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class MinimalSdlLoop {
public:
    // A window of the size the game's window starts with, or of
    // window_scale x 640 by window_scale x 480 when given (or full screen),
    // vsync when asked. Throws std::runtime_error without a display.
    MinimalSdlLoop(const vx::IndexedPicture& frame, bool fullscreen, bool vsync, int window_scale = 0);
    ~MinimalSdlLoop();
    MinimalSdlLoop(const MinimalSdlLoop&) = delete;
    MinimalSdlLoop& operator=(const MinimalSdlLoop&) = delete;

    void present();
    // False once the window was closed (or the process asked to end).
    bool take_events();
    SDL_Window* window() const { return window_; }

private:
    void close();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> argb_;
};

// The loop as a process of its own, for its CPU share: a frame presented
// `rate` times a second on a fixed grid until the process is ended. Says
// "ready" on standard output once the window shows it. The frames: the
// game's frame of 640x480 or 320x200 in the window the game starts with, or
// the hi-res picture of the fight at 3 (1920x1440) or of the mission
// preparation at 6 (1920x1200) in a window of 1920 x 1440; another name
// ends it with status 1.
int run_minimal_sdl_loop(const std::string& frame, double rate);
