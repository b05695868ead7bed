#pragma once
// Waits measured on the host's tick clock. None of them busy-waits: each
// step is Host::wait_tick, a frame boundary.
#include "host.h"

namespace vx {

// Waits until the clock has advanced by more than `seconds`.
void wait_seconds(Host& host, float seconds);
// Waits `seconds`, or less when a key is pressed (the key stays in the
// buffer). Returns true when a key ended the wait.
bool wait_seconds_or_key(Host& host, float seconds);

}  // namespace vx
