#include "rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "random.h"

namespace vx {
namespace {

// The inline rounding gives what the library's nearest-even rounding gives,
// at the halves, next to them, at the ends of the range and on random values
// of every magnitude in it.
TEST(Rounding, AgreesWithTheLibraryEverywhereInRange) {
    const double limit = round_limit;
    const double below_half = std::nextafter(0.5, 0.0);
    const double values[] = {0.0,
                             -0.0,
                             below_half,
                             -below_half,
                             0.5 + 1e-16,
                             1e-300,
                             -1e-300,
                             limit - 0.5,
                             -(limit - 0.5),
                             limit - 1.5,
                             limit - 1,
                             -(limit - 1),
                             std::nextafter(limit, 0.0),
                             4503599627370495.5,
                             1234567.5,
                             -1234568.5,
                             639.5,
                             -0.75,
                             2.5000000001};
    for (const double v : values) {
        const double expected = std::clamp(std::nearbyint(v), -limit, limit);
        EXPECT_EQ(round_even(v), static_cast<int>(expected)) << v;
    }
    Random random(99);
    for (int n = 0; n < 200000; ++n) {
        // Halves, quarters and arbitrary fractions, up to 2^29 in size.
        const double magnitude = std::ldexp(1.0, n % 30);
        double v = (random.next() * 2 - 1) * magnitude;
        if (n % 3 == 0) v = std::floor(v) + 0.5;
        const double expected = std::clamp(std::nearbyint(v), -limit, limit);
        ASSERT_EQ(round_even(v), static_cast<int>(expected)) << v;
    }
}

}  // namespace
}  // namespace vx
