#pragma once
// The one place where a game value (single precision) becomes an integer:
// a pixel coordinate, a colour, a table index or a number stored in a file.
// Nearest integer, halves to the even neighbour, never truncated.

namespace vx {

// Largest magnitude the helper returns. Far beyond any screen or table, small
// enough that sums of two results never overflow an int.
inline constexpr int round_limit = 1 << 29;

// Nearest integer, halves to even. NaN gives 0; values beyond +-round_limit
// (including infinities) are clamped to it.
int round_even(double value);

// round_even, then limited to lo..hi. For table indices whose table must not
// be overrun whatever the value.
int round_clamped(double value, int lo, int hi);

}  // namespace vx
