#include "fatal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

TEST(FatalScreen, WrapsAtBlanksAndLineEndsAndCutsOverlongWords) {
    struct Case {
        std::string text;
        int columns;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one two three", 7, {"one two", "three"}},
        {"exactly10c next", 10, {"exactly10c", "next"}},
        {"  blanks   between  ", 20, {"blanks between"}},
        {"first\nsecond", 20, {"first", "second"}},
        {"a\n\nb", 20, {"a", "", "b"}},
        {"x abcdefghijkl y", 5, {"x", "abcde", "fghij", "kl y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.columns), c.lines) << c.text;
}

// The title, the message and the prompt in the text cells, from column 5;
// a message too long for the screen is cut with "..." above the prompt.
TEST(FatalScreen, DrawsTitleMessageAndPromptInHighMode) {
    Surface s;
    s.set_mode(ScreenMode::low);
    const auto row_text = [&](int row) {
        std::string text;
        for (int column = 1; column <= s.text_columns(); ++column)
            text += static_cast<char>(s.read_text_cell(row, column));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    draw_fatal_screen(s, "File not found: VX.CFG (in /tmp)");
    EXPECT_EQ(s.mode(), ScreenMode::high);
    EXPECT_EQ(row_text(3), "    VX cannot go on");
    EXPECT_EQ(row_text(6), "    File not found: VX.CFG (in /tmp)");
    EXPECT_EQ(row_text(8), "    Press a key or close the window");

    std::string long_message;
    for (int i = 0; i < 40; ++i) long_message += "line" + std::to_string(i) + "\n";
    draw_fatal_screen(s, long_message);
    EXPECT_EQ(row_text(6), "    line0");
    EXPECT_EQ(row_text(27), "    line21...");
    EXPECT_EQ(row_text(29), "    Press a key or close the window");
}

}  // namespace
}  // namespace vx
