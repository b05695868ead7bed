// The window's host options as the executables parse them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "options.h"

namespace vx {
namespace {

// Runs argument lists through parse_options and checks what comes back, either the fields of
// options.window or the start of the error text. The later tests hold three descriptions of the
// options to each other: the help text, the manual page and the player's manual. Two helpers
// reduce the help and the page to sets of strings in one form, such as "--fps N", so the order of
// the entries does not matter. The tests share no state, but the last two read their documents
// from paths relative to VX_TEST_DIR when they run.
TEST(WindowOptions, DefaultsAndEachOption) {
    const LaunchOptions none = parse_options({}).options;
    EXPECT_FALSE(none.window.fullscreen);
    EXPECT_FALSE(none.window.window_scale);
    EXPECT_FALSE(none.window.integer_scaling);
    EXPECT_FALSE(none.window.hires);
    EXPECT_EQ(none.window.fps, 35);
    EXPECT_TRUE(none.window.pause_without_focus);
    EXPECT_EQ(none.window.mouse_speed, 1.0f);
    EXPECT_EQ(none.window.controller_pointer_speed, 400);
    EXPECT_TRUE(none.window.sound);

    // Each value given here differs from the default checked above (fps 0 against 35, for
    // instance), so an option that was parsed but not stored would show.
    const ParsedOptions all =
        parse_options({"--fullscreen", "--window-scale", "3", "--integer-scaling", "--hires", "--fps", "0",
                       "--no-pause", "--mouse-speed", "2.5", "--controller-pointer-speed", "1000", "--no-sound"});
    ASSERT_EQ(all.error, "");
    EXPECT_TRUE(all.options.window.fullscreen);
    EXPECT_EQ(all.options.window.window_scale, 3);
    EXPECT_TRUE(all.options.window.integer_scaling);
    EXPECT_TRUE(all.options.window.hires);
    EXPECT_EQ(all.options.window.fps, 0);
    EXPECT_FALSE(all.options.window.pause_without_focus);
    EXPECT_EQ(all.options.window.mouse_speed, 2.5f);
    EXPECT_EQ(all.options.window.controller_pointer_speed, 1000);
    EXPECT_FALSE(all.options.window.sound);
}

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
        // Only the start is compared, so the wording after the option's name is free to change. A
        // bad value that was accepted fails too, since an empty error does not start with the
        // prefix.
        EXPECT_TRUE(parsed.error.starts_with(c.error_start)) << c.args[0] << ": " << parsed.error;
    }
    // The accepted ends of the ranges refused above: 1000 passes where 1001 does not, 50 where 49
    // does not, 4000 where 4001 does not.
    EXPECT_EQ(parse_options({"--fps", "1000"}).options.window.fps, 1000);
    // 0.1 has no exact binary form, so this equality needs the parser to arrive at the very float
    // that the literal 0.1f gives.
    EXPECT_EQ(parse_options({"--mouse-speed", "0.1"}).options.window.mouse_speed, 0.1f);
    EXPECT_EQ(parse_options({"--controller-pointer-speed", "50"}).options.window.controller_pointer_speed, 50);
    EXPECT_EQ(parse_options({"--controller-pointer-speed", "4000"}).options.window.controller_pointer_speed, 4000);
}

TEST(WindowOptions, HelpNamesEveryWindowOption) {
    const std::string help = usage_text("VT_M");
    for (const char* option : {"--fullscreen", "--window-scale N", "--integer-scaling", "--hires", "--fps N",
                               "--no-pause", "--mouse-speed F", "--controller-pointer-speed N", "--no-sound"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The options as --help writes them ("--fps N"), and as the manual page's
// item heads do (.BI \-\-fps " N").
std::set<std::string> help_options(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Exactly two spaces must precede the dashes; headings and deeper-indented continuation
        // lines are skipped.
        if (!line.starts_with("  --")) continue;
        std::istringstream words(line);
        std::string option, value;
        words >> option >> value;
        // The second word counts as a value only if it starts with a capital A to Z; otherwise it
        // is taken as the description. The description of an option without a value must therefore
        // not start with a capital, or that word would join the name.
        options.insert(value.empty() || value.front() < 'A' || value.front() > 'Z' ? option : option + " " + value);
    }
    return options;
}

std::set<std::string> manual_options(const std::string& page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    std::string previous;
    // The step expression also runs after continue, so previous is the line directly before, even
    // when that one was skipped.
    for (std::string line; std::getline(lines, line); previous = line) {
        // An item's head: the line after .TP.
        if (previous != ".TP" || (!line.starts_with(".B \\-\\-") && !line.starts_with(".BI \\-\\-"))) continue;
        // Traced for .BI \-\-fps " N": dropping the macro leaves \-\-fps " N", the loop removes
        // the backslashes, the quotes go next, and reading by words absorbs the double space,
        // giving "--fps N".
        std::string text = line.substr(line.find(' ') + 1);
        for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-")) text.erase(at, 1);
        std::erase(text, '"');
        std::istringstream words(text);
        std::string option, value;
        words >> option >> value;
        options.insert(value.empty() ? option : option + " " + value);
    }
    return options;
}

// The manual page lists every option of --help, by the same name and value,
// and none that --help does not have.
TEST(WindowOptions, TheManualPageListsTheOptionsOfTheHelp) {
    std::ifstream file(std::string(VX_TEST_DIR) + "/../data/vx.6");
    std::ostringstream page;
    page << file.rdbuf();
    // A file that cannot be opened leaves the text empty, so a wrong path stops the test here.
    ASSERT_FALSE(page.str().empty());
    const std::set<std::string> help = help_options(usage_text("VT_M"));
    // Keeps the comparison below from passing on two empty sets, should the help's layout change
    // so that no line is recognised.
    EXPECT_GT(help.size(), window_settings().size());
    std::set<std::string> manual = manual_options(page.str());
    EXPECT_EQ(manual, help);
    // The check sees an option that is missing.
    manual.erase("--hires");
    EXPECT_NE(manual, help);
}

// The player's manual names every window setting in its table of options,
// as --help writes it.
TEST(WindowOptions, ThePlayersManualNamesEveryWindowSetting) {
    std::ifstream file(std::string(VX_TEST_DIR) + "/../docs/manual.md");
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_FALSE(text.str().empty());
    for (const WindowSetting& setting : window_settings()) {
        // A null value marks an option that takes none. The search that follows includes the line
        // break and both backticks, so the usage must fill the first cell of a table row; a
        // mention in running text does not count.
        const std::string usage = std::string(setting.option) + (setting.value ? std::string(" ") + setting.value : "");
        EXPECT_NE(text.str().find("\n| `" + usage + "` | "), std::string::npos) << usage;
    }
}

}  // namespace
}  // namespace vx
