#pragma once
// The headless host's clock: time passes only at frame boundaries, to the
// start of the next tick at a tick wait and by 1/35 s at an unpaced frame.
// The session recorder keeps one too, to know what a replay's clock will
// read without being told.
#include <cstdint>

#include "host.h"

namespace vx {

// How a frame boundary was reached: by waiting for the next clock tick, or
// at the end of a combat frame that did not wait.
enum class BoundaryKind { tick, frame };

class VirtualClock {
public:
    explicit VirtualClock(std::int64_t start_ticks) { set_ticks(start_ticks); }

    // Ticks since midnight, 0..ticks_per_day-1.
    std::int64_t ticks() const { return (units_ / units_per_tick) % ticks_per_day; }
    void advance(BoundaryKind kind) {
        if (kind == BoundaryKind::tick) units_ = (units_ / units_per_tick + 1) * units_per_tick;
        else units_ += units_per_frame;
    }
    // Microseconds since midnight.
    std::int64_t micros() const { return units_ % (units_per_tick * ticks_per_day) * 1000000 / units_per_second; }
    // To the start of tick `ticks`.
    void set_ticks(std::int64_t ticks) { units_ = ticks * units_per_tick; }

private:
    // Units of 1 / (35 * 1193182) s, so that both a tick (65536 / 1193182 s)
    // and an unpaced frame (1/35 s) are whole numbers.
    static constexpr std::int64_t units_per_tick = 65536LL * 35;
    static constexpr std::int64_t units_per_frame = 1193182;
    static constexpr std::int64_t units_per_second = 35LL * 1193182;

    std::int64_t units_ = 0;
};

}  // namespace vx
