#include "rounding.h"

#include <cmath>

namespace vx {

int round_even(double value) {
    if (std::isnan(value)) return 0;
    if (value >= round_limit) return round_limit;
    if (value <= -round_limit) return -round_limit;
    // nearbyint rounds in the current mode, which is round-to-nearest-even
    // unless someone changed it; nothing in this program does.
    return static_cast<int>(std::nearbyint(value));
}

int round_clamped(double value, int lo, int hi) {
    const int v = round_even(value);
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace vx
