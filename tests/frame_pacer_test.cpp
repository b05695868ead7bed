// The window's pacing on a clock of the test's own: every sleep and every
// frame's work moves it by exactly as much as the test says, so the rhythm,
// the stalls, the holds and midnight are checked to the microsecond.
#include "frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "host.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Steady time and the time of day move together; a sleep ends `oversleep`
// after its deadline, as a real one does.
class TestClock : public PacingClock {
public:
    explicit TestClock(std::int64_t micros_of_day = 10LL * 3600 * 1000000) : day_start_(micros_of_day) {}

    TimePoint now() override { return now_; }
    std::int64_t micros_since_midnight() override {
        return (day_start_ + std::chrono::duration_cast<microseconds>(now_ - TimePoint()).count()) % micros_per_day;
    }
    void sleep_until(TimePoint when) override {
        ++sleeps;
        if (when > now_) now_ = when + oversleep;
    }
    // The frame's work, or a stall.
    void work(std::chrono::steady_clock::duration d) { now_ += d; }
    // Microseconds since the clock started.
    std::int64_t elapsed() const { return std::chrono::duration_cast<microseconds>(now_ - TimePoint()).count(); }

    std::chrono::steady_clock::duration oversleep{};
    int sleeps = 0;

private:
    TimePoint now_{};
    std::int64_t day_start_;
};

// However long each frame worked and each sleep overslept, the frames end
// on the grid: 300 frames at 100 a second end 3 s after the first.
TEST(FramePacer, UnpacedFramesEndOnAFixedGrid) {
    for (const auto oversleep : {0us, 300us, 2000us}) {
        SCOPED_TRACE(oversleep.count());
        TestClock clock;
        clock.oversleep = oversleep;
        FramePacer pacer(clock, 100);
        pacer.anchor();
        const std::int64_t start = clock.elapsed();
        for (int i = 0; i < 300; ++i) {
            clock.work(microseconds(1000 + 700 * (i % 7)));
            pacer.wait_frame();
        }
        EXPECT_EQ(clock.elapsed() - start, 3'000'000 + oversleep.count());
    }
}

// Late by less than the stall limit, the frames after catch up with the
// grid; later than that, the grid starts afresh at the late frame and the
// frames after it keep a whole frame each, not rushed.
TEST(FramePacer, AStallStartsTheGridAfreshAndALateFrameIsMadeUp) {
    const struct {
        std::chrono::milliseconds late;
        std::int64_t ten_frames_after;
    } cases[] = {
        {25ms, 100'000},  // made up: the tenth frame is on the old grid
        {45ms, 100'000},  // less than four frames behind its deadline
        {55ms, 55'000 + 9 * 10'000},  // a stall: from the late frame on, a frame each
        {200ms, 200'000 + 9 * 10'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.late.count());
        TestClock clock;
        FramePacer pacer(clock, 100);
        pacer.anchor();
        const std::int64_t start = clock.elapsed();
        clock.work(c.late);
        pacer.wait_frame();
        for (int i = 0; i < 9; ++i) pacer.wait_frame();
        EXPECT_EQ(clock.elapsed() - start, c.ten_frames_after);
    }
}

TEST(FramePacer, WithoutALimitFramesNeverWait) {
    TestClock clock;
    FramePacer pacer(clock, 0);
    for (int i = 0; i < 100; ++i) pacer.wait_frame();
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(clock.elapsed(), 0);
}

// A wait for a tick ends where the game's clock shows the next one, from
// anywhere within a tick; across midnight the next tick is tick 0.
TEST(FramePacer, AWaitForATickEndsAtTheNextTick) {
    const std::int64_t ten = 10LL * 3600 * 1000000;
    for (const std::int64_t day :
         {ten, ten + 1, ten + 27'000, ten + 54'900, micros_per_day - 1000, micros_per_day - 60'000}) {
        for (const auto oversleep : {0us, 700us}) {
            SCOPED_TRACE(std::to_string(day) + " " + std::to_string(oversleep.count()));
            TestClock clock(day);
            clock.oversleep = oversleep;
            FramePacer pacer(clock, 35);
            const std::int64_t tick = pacer.game_ticks();
            // The last ticks' worth of the day before midnight is the day's
            // last tick.
            if (day > micros_per_day - 140'000) {
                EXPECT_EQ(tick, ticks_per_day - 1);
            }
            pacer.wait_tick();
            const std::int64_t next = (tick + 1) % ticks_per_day;
            EXPECT_EQ(pacer.game_ticks(), next);
            // Within a poll step of the tick's start (and the oversleep).
            const std::int64_t at = pacer.game_micros();
            const std::int64_t due = next == 0 ? 0 : tick_start_micros(next);
            EXPECT_GE(at, due);
            EXPECT_LE(at, due + 1000 + oversleep.count());
        }
    }
}

// Time held is taken off the game's clock, also when the hold spans
// midnight, and the grid starts afresh when it ends.
TEST(FramePacer, TimeHeldIsOffTheClockAndTheGridStartsAfresh) {
    const std::int64_t before_midnight = micros_per_day - 500'000;
    TestClock clock(before_midnight);
    FramePacer pacer(clock, 100);
    pacer.anchor();
    const std::int64_t game_before = pacer.game_micros();
    const FramePacer::TimePoint start = pacer.now();
    clock.work(800ms);  // held: the time of day is past midnight now
    pacer.held_since(start);
    EXPECT_EQ(pacer.game_micros(), game_before);
    clock.work(300ms);
    EXPECT_EQ(pacer.game_micros(), game_before + 300'000);
    clock.work(300ms);
    EXPECT_EQ(pacer.game_micros(), (game_before + 600'000) % micros_per_day);  // the game's own midnight

    // A frame after a hold is a whole frame from its end.
    const FramePacer::TimePoint again = pacer.now();
    clock.work(2s);
    pacer.held_since(again);
    const std::int64_t held_end = clock.elapsed();
    pacer.wait_frame();
    EXPECT_EQ(clock.elapsed() - held_end, 10'000);
}

}  // namespace
}  // namespace vx
