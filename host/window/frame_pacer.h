#pragma once
// The window host's pacing, on a clock it is given: the game's clock (the
// time of day less the time the game was held), the wait for its next tick,
// and the fixed grid that unpaced frames end on, anchored anew after a tick,
// a hold or a stall. Free of SDL and of the machine's clocks, so that a test
// drives it on a clock of its own, exactly.
#include <chrono>
#include <cstdint>

namespace vx {

class PacingClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PacingClock() = default;
    // Steady time: the grid and the holds.
    virtual TimePoint now() = 0;
    // The time of day in microseconds since local midnight.
    virtual std::int64_t micros_since_midnight() = 0;
    // Returns at `when`, or later.
    virtual void sleep_until(TimePoint when) = 0;
};

// The machine's steady clock and local time of day.
PacingClock& system_pacing_clock();

inline constexpr std::int64_t micros_per_day = 86400LL * 1000000;

// Ticks of 65536 / 1193182 s in a span of microseconds, and the microsecond
// at which tick `tick` starts (the first whole one inside it).
inline std::int64_t ticks_of_micros(std::int64_t micros) { return micros * 1193182 / (65536LL * 1000000); }
inline std::int64_t tick_start_micros(std::int64_t tick) { return (tick * 65536LL * 1000000 + 1193181) / 1193182; }

class FramePacer {
public:
    using TimePoint = PacingClock::TimePoint;
    // Frames more than this many frames late start the grid afresh instead
    // of hurrying to catch up.
    static constexpr int stall_frames = 4;

    // Unpaced frames at `fps` a second at most; 0: as fast as they come.
    FramePacer(PacingClock& clock, int fps);

    // The game's clock: microseconds since midnight, and its tick.
    std::int64_t game_micros() const;
    std::int64_t game_ticks() const;
    // Waits until the game's clock shows its next tick.
    void wait_tick();
    // Waits for the next place on the grid: the last one plus a frame.
    void wait_frame();
    // The grid starts afresh from now.
    void anchor();
    // The game was held from `start` until now: that time is taken off its
    // clock, and the grid starts afresh.
    void held_since(TimePoint start);
    TimePoint now() const { return clock_.now(); }

private:
    PacingClock& clock_;
    std::chrono::steady_clock::duration frame_{};
    TimePoint deadline_;
    std::int64_t held_micros_ = 0;
};

}  // namespace vx
