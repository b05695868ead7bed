#pragma once
// The test kit's one wait: on a condition, looked at often, with a deadline
// long enough for a slow and busy machine. A test waits for what it needs
// (a window, a frame, a picture, a file, a process's end), never for a
// fixed time, so that a busy machine makes it slower, not wrong.
#include <chrono>
#include <functional>

namespace vx::test {

inline constexpr std::chrono::milliseconds wait_deadline{60000};

// True once `condition` holds, looked at every 20 ms; false when `deadline`
// passes first. A test that gets false says what it waited for. With a short
// deadline and a condition that is to stay false, it checks that something
// does not happen for that long.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = wait_deadline);

}  // namespace vx::test
