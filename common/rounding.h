#pragma once
// The one place where a game value (single precision) becomes an integer:
// a pixel coordinate, a colour, a table index or a number stored in a file.
// Nearest integer, halves to the even neighbour, never truncated.
#include <cfloat>
#include <cmath>

namespace vx {

// Largest magnitude the helper returns. Far beyond any screen or table, small
// enough that sums of two results never overflow an int.
inline constexpr int round_limit = 1 << 29;

// Nearest integer, halves to even. NaN gives 0; values beyond +-round_limit
// (including infinities) are clamped to it. Inline: every coordinate of
// every drawing call comes through here.
inline int round_even(double value) {
    if (!(value > -round_limit && value < round_limit)) {  // out of range, or NaN
        if (value != value) return 0;
        return value > 0 ? round_limit : -round_limit;
    }
    // Adding 1.5 * 2^52 leaves no bits for a fraction, so the sum is rounded
    // to a whole number in the current rounding mode (to nearest, halves to
    // even, unless someone changed it; nothing in this program does), and
    // taking the constant away again is exact. The same result as
    // std::nearbyint without a library call.
#if FLT_EVAL_METHOD == 0
    constexpr double shift = 6755399441055744.0;
    const double whole = (value + shift) - shift;
    return static_cast<int>(whole);
#else
    // Sums kept in wider registers would keep the fraction.
    return static_cast<int>(std::nearbyint(value));
#endif
}

// round_even, then limited to lo..hi. For table indices whose table must not
// be overrun whatever the value.
int round_clamped(double value, int lo, int hi);

}  // namespace vx
