#include "replay_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "end_signals.h"
#include "host_window.h"
#include "overlay.h"
#include "platform.h"
#include "window_display.h"
#include "window_input.h"

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int top_speed = 8;
// Behind by more than this, the pace starts afresh instead of hurrying.
constexpr auto most_behind = std::chrono::milliseconds(250);
constexpr auto poll_step = std::chrono::milliseconds(10);

class ReplayWindow : public HeadlessView {
public:
    explicit ReplayWindow(WindowDisplay& display) : display_(display) { retitle(); }

    bool boundary(const Surface& surface, const ShownPointer& pointer, std::int64_t clock_micros) override {
        surface_ = &surface;
        pointer_ = pointer.shown ? std::optional<PlanePoint>({pointer.x, pointer.y}) : std::nullopt;
        display_.show(surface, pointer_);
        const std::int64_t step = last_micros_ ? clock_micros - *last_micros_ : 0;
        last_micros_ = clock_micros;
        if (step > 0 && step <= longest_replay_step_micros) due_ += std::chrono::microseconds(step / speed_);
        for (;;) {
            if (!take_keys()) return false;
            // Keeps the picture whole when the window is uncovered or resized.
            if (paused_) display_.show(surface, pointer_);
            const auto now = Clock::now();
            if (!paused_ && now >= due_) {
                if (now - due_ > most_behind) due_ = now;
                return true;
            }
            platform::sleep_until(now + (paused_ ? poll_step : std::min<Clock::duration>(due_ - now, poll_step)));
        }
    }
    void program_started(const std::string& name) override {
        program_ = name;
        retitle();
    }
    void opl_write(int reg, int value) override { display_.opl_write(reg, value); }
    void play_samples(double playback_rate, const std::vector<std::uint8_t>& samples) override {
        display_.play_samples(samples, playback_rate);
    }
    void stop_samples() override { display_.stop_samples(); }

    // The picture that differs stays in view, the title says where, until
    // the player ends it.
    void diverged(const std::string& message) override {
        display_.pause_sound(true);
        display_.set_title("VX \u2014 Replay stopped: " + message);
        // Keys typed before the stop do not end it.
        SDL_Event event;
        while (display_.next_event(event)) {}
        for (;;) {
            while (display_.next_event(event))
                if (!event_keys(event).empty()) return;
            if (display_.close_requested() || ending_signal()) return;
            if (surface_) display_.show(*surface_, pointer_);
            platform::sleep_until(Clock::now() + poll_step);
        }
    }

private:
    // The player's keys since the last look; false when the replay is to end.
    bool take_keys() {
        SDL_Event event;
        while (display_.next_event(event))
            for (const std::string& key : event_keys(event))
                if (!take_key(key)) return false;
        return !display_.close_requested() && !ending_signal();
    }
    // False when the key ends the replay.
    bool take_key(const std::string& key) {
        if (key == "\x1b") return false;
        if (key == " ") {
            paused_ = !paused_;
            display_.pause_sound(paused_);
            display_.set_overlay(paused_ ? std::vector<std::string>{paused_cue} : std::vector<std::string>{});
            // Time spent paused is not made up for.
            due_ = Clock::now();
        } else if (key == "+" || key == "=") {
            speed_ = std::min(top_speed, speed_ * 2);
        } else if (key == "-") {
            speed_ = std::max(1, speed_ / 2);
        }
        retitle();
        return true;
    }
    void retitle() { display_.set_title(replay_title(program_, speed_, paused_)); }

    WindowDisplay& display_;
    std::string program_;
    int speed_ = 1;
    bool paused_ = false;
    // The picture of the last boundary (the runner's surface), and the
    // driver's pointer over it.
    const Surface* surface_ = nullptr;
    std::optional<PlanePoint> pointer_;
    std::optional<std::int64_t> last_micros_;
    Clock::time_point due_ = Clock::now();
};

}  // namespace

std::string replay_title(const std::string& program, int speed, bool paused) {
    std::string title = "VX \u2014 Replay";
    const std::string screen = screen_name(program);
    if (!screen.empty()) title += " \u2014 " + screen;
    std::string state = speed != 1 ? std::to_string(speed) + "x" : "";
    if (paused) state += state.empty() ? "paused" : ", paused";
    return state.empty() ? title : title + " (" + state + ")";
}

int run_replay_window(const WindowOptions& window, std::istream& script, HeadlessOptions headless,
                      const std::string& first_program, const ProgramFactory& factory,
                      std::optional<WindowPlacement>* end) {
    std::optional<WindowDisplay> display;
    try {
        display.emplace(window);
    } catch (const std::runtime_error& error) {
        std::cerr << first_program << ": " << error.what() << '\n';
        return 1;
    }
    ReplayWindow view(*display);
    headless.view = &view;
    // The hi-res picture is drawn by the run, at the factors of the window
    // as it opens.
    if (window.hires) {
        const HiresFactors factors = display->hires_factors();
        headless.hires = {factors.low, factors.high};
    }
    const int status = run_headless(script, std::cout, std::cerr, headless, first_program, factory);
    if (end) *end = display->placement();
    return status;
}

}  // namespace vx
