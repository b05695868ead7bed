#include "digit_glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace vx {
namespace {

using Pixel = std::pair<int, int>;

std::set<Pixel> pixels_in(const Surface& s, int x1, int x2, int colour) {
    std::set<Pixel> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.pixels()[y * s.width() + x] == colour) out.insert({x, y});
    return out;
}

// The pixels of one digit drawn alone with its top-left corner at (x, y).
std::set<Pixel> digit_alone(int digit, int x, int y) {
    Surface s;
    s.plot_pixel(static_cast<float>(x), static_cast<float>(y), 9);
    s.draw_path(digit_glyph(digit));
    return pixels_in(s, 0, s.width() - 1, 9);
}

TEST(DigitGlyphs, FortyTwoDrawsEachDigitEightPixelsApart) {
    Surface s;
    draw_number(s, 42, 100, 50);
    // "4" from (108, 50): D3 R5 L2 U2 D4.
    std::set<Pixel> four;
    for (int y = 50; y <= 53; ++y) four.insert({108, y});
    for (int x = 108; x <= 113; ++x) four.insert({x, 53});
    for (int y = 51; y <= 55; ++y) four.insert({111, y});
    EXPECT_EQ(pixels_in(s, 100, 115, 9), four);
    // "2" from (116, 50): R5 D2 L4 G1 D2 R5.
    std::set<Pixel> two;
    for (int x = 116; x <= 121; ++x) two.insert({x, 50});
    for (int y = 50; y <= 52; ++y) two.insert({121, y});
    for (int x = 117; x <= 121; ++x) two.insert({x, 52});
    two.insert({116, 53});
    for (int y = 53; y <= 55; ++y) two.insert({116, y});
    for (int x = 116; x <= 121; ++x) two.insert({x, 55});
    EXPECT_EQ(pixels_in(s, 116, 130, 9), two);
    EXPECT_EQ(pixels_in(s, 0, 639, 9).size(), four.size() + two.size());
}

TEST(DigitGlyphs, SignIsSkippedAndOtherCharactersDrawAsZero) {
    const struct {
        float value;
        std::vector<int> digits;  // drawn at x + 8, x + 16, ...
    } cases[] = {
        {-7, {7}},
        {3.5f, {3, 0, 5}},
        {42, {4, 2}},
        {0, {0}},
    };
    for (const auto& c : cases) {
        Surface s;
        draw_number(s, c.value, 200, 100);
        EXPECT_TRUE(pixels_in(s, 0, 207, 9).empty()) << c.value;  // no minus, nothing before the first digit
        for (std::size_t i = 0; i < c.digits.size(); ++i) {
            const int x = 200 + 8 * static_cast<int>(i + 1);
            EXPECT_EQ(pixels_in(s, x, x + 7, 9), digit_alone(c.digits[i], x, 100)) << c.value << " digit " << i;
        }
        const int after = 200 + 8 * static_cast<int>(c.digits.size() + 1);
        EXPECT_TRUE(pixels_in(s, after, 639, 9).empty()) << c.value;
    }
}

TEST(DigitGlyphs, EveryGlyphFitsItsFiveByFiveCell) {
    for (int d = 0; d <= 9; ++d) {
        const auto pixels = digit_alone(d, 300, 200);
        EXPECT_GT(pixels.size(), 5u) << d;
        for (const auto& [x, y] : pixels) {
            EXPECT_GE(x, 300);
            EXPECT_LE(x, 305);
            EXPECT_GE(y, 200);
            EXPECT_LE(y, 205);
        }
    }
    EXPECT_EQ(digit_glyph(-1), digit_glyph(0));
    EXPECT_EQ(digit_glyph(10), digit_glyph(0));
}

}  // namespace
}  // namespace vx
