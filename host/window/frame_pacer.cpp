#include "frame_pacer.h"

#include <algorithm>
#include <ctime>

#include "host.h"
#include "platform.h"

namespace vx {

namespace {

class SystemClock : public PacingClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }

    std::int64_t micros_since_midnight() override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t whole = system_clock::to_time_t(now);
        const std::tm local = platform::local_time(whole);
        std::int64_t fraction = duration_cast<microseconds>(now - system_clock::from_time_t(whole)).count();
        fraction = std::clamp<std::int64_t>(fraction, 0, 999999);
        const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        return seconds * 1000000 + fraction;
    }

    void sleep_until(TimePoint when) override { platform::sleep_until(when); }
};

// The longest single sleep towards a tick (a tick is 55 ms), and the
// shortest (the time of day may be coarser than the steady clock).
constexpr std::chrono::microseconds longest_tick_sleep(60000);
constexpr std::chrono::microseconds tick_poll(1000);

}  // namespace

PacingClock& system_pacing_clock() {
    static SystemClock clock;
    return clock;
}

FramePacer::FramePacer(PacingClock& clock, int fps) : clock_(clock), deadline_(clock.now()) {
    if (fps > 0) frame_ = std::chrono::nanoseconds(1000000000 / fps);
}

std::int64_t FramePacer::game_micros() const {
    return ((clock_.micros_since_midnight() - held_micros_) % micros_per_day + micros_per_day) % micros_per_day;
}

// A day of the clock has ticks_per_day ticks, a little fewer than fit into
// one: its last tick lasts until midnight, so that the clock never runs
// back before it.
std::int64_t FramePacer::game_ticks() const { return std::min(ticks_of_micros(game_micros()), ticks_per_day - 1); }

void FramePacer::wait_tick() {
    const std::int64_t start = game_ticks();
    const std::int64_t next = start + 1 == ticks_per_day ? micros_per_day : tick_start_micros(start + 1);
    // Towards the start of the next tick until the clock shows it, in steps
    // no longer than a tick, so that a time of day set anew is followed.
    while (game_ticks() == start) {
        const std::chrono::microseconds wait(next - game_micros());
        clock_.sleep_until(clock_.now() + std::clamp<std::chrono::microseconds>(wait, tick_poll, longest_tick_sleep));
    }
}

void FramePacer::wait_frame() {
    if (frame_ == std::chrono::steady_clock::duration::zero()) return;
    deadline_ += frame_;
    const TimePoint now = clock_.now();
    if (now - deadline_ > stall_frames * frame_) deadline_ = now;
    clock_.sleep_until(deadline_);
}

void FramePacer::anchor() { deadline_ = clock_.now(); }

void FramePacer::held_since(TimePoint start) {
    const TimePoint now = clock_.now();
    held_micros_ += std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    deadline_ = now;
}

}  // namespace vx
