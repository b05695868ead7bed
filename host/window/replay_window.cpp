#include "replay_window.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "end_signals.h"

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int top_speed = 8;
// A step of the recording's clock longer than this (a clock set anew) is
// not waited for.
constexpr std::int64_t longest_step_micros = 5'000'000;
// Behind by more than this, the pace starts afresh instead of hurrying.
constexpr auto most_behind = std::chrono::milliseconds(250);
constexpr auto poll_step = std::chrono::milliseconds(10);

class ReplayWindow : public HeadlessView {
public:
    explicit ReplayWindow(WindowHost& window) : window_(window) { retitle(); }

    bool boundary(const Surface& surface, const ShownPointer& pointer, std::int64_t clock_micros) override {
        surface_ = &surface;
        pointer_ = pointer.shown ? std::optional<PlanePoint>({pointer.x, pointer.y}) : std::nullopt;
        window_.show_picture(surface, pointer_);
        const std::int64_t step = last_micros_ ? clock_micros - *last_micros_ : 0;
        last_micros_ = clock_micros;
        if (step > 0 && step <= longest_step_micros) due_ += std::chrono::microseconds(step / speed_);
        for (;;) {
            if (!take_keys()) return false;
            // Keeps the picture whole when the window is uncovered or resized.
            if (paused_) window_.show_picture(surface, pointer_);
            const auto now = Clock::now();
            if (!paused_ && now >= due_) {
                if (now - due_ > most_behind) due_ = now;
                return true;
            }
            std::this_thread::sleep_for(paused_ ? poll_step : std::min<Clock::duration>(due_ - now, poll_step));
        }
    }
    void program_started(const std::string& name) override {
        program_ = name;
        retitle();
    }
    void opl_write(int reg, int value) override { window_.opl_write(reg, value); }
    void play_samples(double playback_rate, const std::vector<std::uint8_t>& samples) override {
        window_.play_samples({}, 0, playback_rate, samples);
    }
    void stop_samples() override { window_.stop_samples(); }

    // The picture that differs stays in view, the title says where, until
    // the player ends it.
    void diverged(const std::string& message) override {
        window_.pause_sound(true);
        window_.set_title("VX \u2014 Replay stopped: " + message);
        window_.keys().clear();
        for (;;) {
            window_.take_events();
            if (window_.close_requested() || window_.keys().pending() || ending_signal()) return;
            if (surface_) window_.show_picture(*surface_, pointer_);
            std::this_thread::sleep_for(poll_step);
        }
    }

private:
    // The player's keys since the last look; false when the replay is to end.
    bool take_keys() {
        window_.take_events();
        if (window_.close_requested() || ending_signal()) return false;
        for (std::string key = window_.keys().poll(); !key.empty(); key = window_.keys().poll()) {
            if (key == "\x1b") return false;
            if (key == " ") {
                paused_ = !paused_;
                window_.pause_sound(paused_);
                // Time spent paused is not made up for.
                due_ = Clock::now();
            } else if (key == "+" || key == "=") {
                speed_ = std::min(top_speed, speed_ * 2);
            } else if (key == "-") {
                speed_ = std::max(1, speed_ / 2);
            }
            retitle();
        }
        return true;
    }
    void retitle() { window_.set_title(replay_title(program_, speed_, paused_)); }

    WindowHost& window_;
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
    WindowOptions shown = window;
    shown.record = nullptr;
    shown.frame_hashes = nullptr;
    const std::unique_ptr<WindowHost> host = open_window_host(shown, first_program);
    if (!host) return 1;
    ReplayWindow view(*host);
    headless.view = &view;
    const int status = run_headless(script, std::cout, std::cerr, headless, first_program, factory);
    if (end) *end = host->placement();
    return status;
}

}  // namespace vx
