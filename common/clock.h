#pragma once
// Waits measured on the host's tick clock. None of them busy-waits: each
// step is Host::wait_tick, a frame boundary.
#include <functional>

#include "host.h"

namespace vx {

// Waits until the clock has advanced by more than `seconds`.
void wait_seconds(Host& host, float seconds);
// Waits `seconds`, or less when `stop`, asked at every tick and once more at
// the end, returns true. Returns true when `stop` ended the wait.
bool wait_seconds_or(Host& host, float seconds, const std::function<bool()>& stop);
// Waits `seconds`, or less when a key is pressed (the key stays in the
// buffer). Returns true when a key ended the wait.
bool wait_seconds_or_key(Host& host, float seconds);

}  // namespace vx
