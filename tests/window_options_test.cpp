// The window's host options as the executables parse them.
#include <gtest/gtest.h>

#include "options.h"

namespace vx {
namespace {

// The same nine fields are checked twice: first with no arguments, then with all the options given
// in one call.
TEST(WindowOptions, DefaultsAndEachOption) {
    const LaunchOptions none = parse_options({}).options;
    EXPECT_FALSE(none.fullscreen);
    // A scale that tests false means none was given. A given scale can't look like that, since 0
    // is refused.
    EXPECT_FALSE(none.window_scale);
    EXPECT_FALSE(none.integer_scaling);
    EXPECT_FALSE(none.hires);
    EXPECT_EQ(none.fps, 35);
    EXPECT_TRUE(none.pause_without_focus);
    EXPECT_EQ(none.mouse_speed, 1.0f);
    EXPECT_EQ(none.controller_pointer_speed, 400);
    EXPECT_TRUE(none.sound);

    // Each value here differs from its default (fps 0 against 35, for example), so an option the
    // parser ignored would fail its check below.
    const ParsedOptions all =
        parse_options({"--fullscreen", "--window-scale", "3", "--integer-scaling", "--hires", "--fps", "0",
                       "--no-pause", "--mouse-speed", "2.5", "--controller-pointer-speed", "1000", "--no-sound"});
    // A refused argument stops the test here, before the field checks could fail for the same
    // reason.
    ASSERT_EQ(all.error, "");
    EXPECT_TRUE(all.options.fullscreen);
    EXPECT_EQ(all.options.window_scale, 3);
    EXPECT_TRUE(all.options.integer_scaling);
    EXPECT_TRUE(all.options.hires);
    EXPECT_EQ(all.options.fps, 0);
    EXPECT_FALSE(all.options.pause_without_focus);
    EXPECT_EQ(all.options.mouse_speed, 2.5f);
    EXPECT_EQ(all.options.controller_pointer_speed, 1000);
    EXPECT_FALSE(all.options.sound);
}

// Besides values just out of range, the rows hold text that a loose parser could let through: "2x"
// starts with a valid number, and nan compares false with both bounds of a range.
TEST(WindowOptions, BadValuesAreRefusedByName) {
    const struct {
        std::vector<std::string> args;
        const char* error_start;
    } cases[] = {
        {{"--window-scale", "0"}, "--window-scale: "},
        {{"--window-scale", "17"}, "--window-scale: "},
        {{"--window-scale", "2x"}, "--window-scale: "},
        {{"--window-scale"}, "--window-scale needs N"},
        {{"--fps", "-1"}, "--fps: "},
        {{"--fps", "1001"}, "--fps: "},
        {{"--fps", ""}, "--fps: "},
        {{"--mouse-speed", "0"}, "--mouse-speed: "},
        {{"--mouse-speed", "11"}, "--mouse-speed: "},
        {{"--mouse-speed", "nan"}, "--mouse-speed: "},
        {{"--mouse-speed", "1,5"}, "--mouse-speed: "},
        {{"--controller-pointer-speed", "49"}, "--controller-pointer-speed: "},
        {{"--controller-pointer-speed", "4001"}, "--controller-pointer-speed: "},
        {{"--controller-pointer-speed", "fast"}, "--controller-pointer-speed: "},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = parse_options(c.args);
        // Only the start of the message is fixed, so the wording after the option's name can
        // change freely.
        EXPECT_TRUE(parsed.error.starts_with(c.error_start)) << c.args[0] << ": " << parsed.error;
    }
    // Accepted limits, next to refused neighbours above: 1000 passes where 1001 fails, 50 where 49
    // fails.
    EXPECT_EQ(parse_options({"--fps", "1000"}).options.fps, 1000);
    // 0.1 has no exact binary form, so the parser must round to the same float as the literal.
    EXPECT_EQ(parse_options({"--mouse-speed", "0.1"}).options.mouse_speed, 0.1f);
    EXPECT_EQ(parse_options({"--controller-pointer-speed", "50"}).options.controller_pointer_speed, 50);
    EXPECT_EQ(parse_options({"--controller-pointer-speed", "4000"}).options.controller_pointer_speed, 4000);
}

TEST(WindowOptions, HelpNamesEveryWindowOption) {
    const std::string help = usage_text("VT_M");
    // The placeholder letter is part of the searched text, so renaming N or F in the help fails
    // here.
    for (const char* option : {"--fullscreen", "--window-scale N", "--integer-scaling", "--hires", "--fps N",
                               "--no-pause", "--mouse-speed F", "--controller-pointer-speed N", "--no-sound"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vx
