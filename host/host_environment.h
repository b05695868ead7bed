#pragma once
// What both hosts take from the machine's environment.
#include <cstdint>
#include <string>

namespace vx {

// The user's BLASTER variable, even an empty one; "A220 I5 D1 T4", as on a
// machine with a card, when there is none.
std::string blaster_from_environment();

}  // namespace vx
