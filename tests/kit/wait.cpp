/*
 * Polls a condition against a steady clock, which changes of the system time do not disturb.
 */
#include "wait.h"

#include <thread>

namespace vx::test {

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Tested before the clock, so even a zero deadline gets one look.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace vx::test
