#include "rounding.h"

namespace vx {

int round_clamped(double value, int lo, int hi) {
    const int v = round_even(value);
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace vx
