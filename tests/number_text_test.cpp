#include "number_text.h"

#include <gtest/gtest.h>

#include "rounding.h"

namespace vx {
namespace {

TEST(NumberText, PrintsSignDigitsAndOneTrailingBlank) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {3, " 3 "},        {-7, "-7 "},
        {0, " 0 "},        {3.5f, " 3.5 "},
        {400, " 400 "},    {0.25f, " .25 "},
        {-0.5f, "-.5 "},   {99999, " 99999 "},
        {1e7f, " 1E+07 "}, {1234567, " 1234567 "},
        {0.1f, " .1 "},    {123.456f, " 123.456 "},
        {-1, "-1 "},       {20100, " 20100 "},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(NumberText, DigitsHaveNoTrailingBlank) { EXPECT_EQ(number_digits(42), " 42"); }

TEST(Rounding, NearestWithHalvesToEven) {
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {62.5, 62}, {63.5, 64}, {2.49, 2}, {-2.51, -3}};
    for (const auto& c : cases) EXPECT_EQ(round_even(c.value), c.expected) << c.value;
}

TEST(Rounding, GuardsNanAndRange) {
    EXPECT_EQ(round_even(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(round_even(1e30), round_limit);
    EXPECT_EQ(round_even(-std::numeric_limits<double>::infinity()), -round_limit);
    EXPECT_EQ(round_clamped(11.6, 0, 10), 10);
    EXPECT_EQ(round_clamped(-3, 0, 10), 0);
}

}  // namespace
}  // namespace vx
