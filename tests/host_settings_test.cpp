#include "host_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace vx {
namespace {

class HostSettingsTest : public ::testing::Test {
protected:
    test::GameFolder folder;
    const std::string path = (folder.path() / "config" / "vx" / "vx.ini").string();

    void write(const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

// The first start writes every key at its default, commented; read back,
// that file gives the options of a command line without options.
TEST_F(HostSettingsTest, AMissingFileIsWrittenWithEveryDefault) {
    std::ostringstream err;
    const HostSettings first = load_host_settings(path, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(read(), default_settings_text());
    for (const char* key : {"fullscreen = 0", "window-scale = 0", "integer-scaling = 0", "hires = 0", "fps = 35",
                            "pause-without-focus = 1", "mouse-speed = 1", "controller-pointer-speed = 400", "sound = 1",
                            "window-width = "})
        EXPECT_NE(read().find(std::string("\n") + key + "\n"), std::string::npos) << key;
    const HostSettings again = load_host_settings(path, err);
    const LaunchOptions defaults;
    for (const HostSettings* s : {&first, &again}) {
        EXPECT_EQ(s->options.fullscreen, defaults.fullscreen);
        EXPECT_EQ(s->options.window_scale, defaults.window_scale);
        EXPECT_EQ(s->options.fps, defaults.fps);
        EXPECT_EQ(s->options.hires, defaults.hires);
        EXPECT_EQ(s->options.pause_without_focus, defaults.pause_without_focus);
        EXPECT_EQ(s->options.mouse_speed, defaults.mouse_speed);
        EXPECT_EQ(s->options.controller_pointer_speed, defaults.controller_pointer_speed);
        EXPECT_EQ(s->options.sound, defaults.sound);
        EXPECT_FALSE(s->placement);
    }
}

// Every key read, and the command line over the file for that run.
TEST_F(HostSettingsTest, KeysAreReadAndTheCommandLineOverridesThem) {
    write(
        "fullscreen = 1\nwindow-scale=2\n  integer-scaling = 1  \nhires = 1\nfps = 60\npause-without-focus = 0\n"
        "mouse-speed = 2.5\ncontroller-pointer-speed = 900\nsound = 0\nwindow-width = 1000\nwindow-height = "
        "700\nwindow-x = -5\nwindow-y = 40\n");
    std::ostringstream err;
    const HostSettings s = load_host_settings(path, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(s.options.fullscreen);
    EXPECT_EQ(s.options.window_scale, 2);
    EXPECT_TRUE(s.options.integer_scaling);
    EXPECT_TRUE(s.options.hires);
    EXPECT_EQ(s.options.fps, 60);
    EXPECT_FALSE(s.options.pause_without_focus);
    EXPECT_EQ(s.options.mouse_speed, 2.5f);
    EXPECT_EQ(s.options.controller_pointer_speed, 900);
    EXPECT_FALSE(s.options.sound);
    ASSERT_TRUE(s.placement);
    EXPECT_EQ(s.placement->width, 1000);
    EXPECT_EQ(s.placement->height, 700);
    EXPECT_EQ(s.placement->x, -5);
    EXPECT_EQ(s.placement->y, 40);

    const ParsedOptions run =
        parse_options({"--fps", "20", "--mouse-speed", "1", "--controller-pointer-speed", "50"}, s.options);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.options.fps, 20);
    EXPECT_EQ(run.options.mouse_speed, 1.0f);
    EXPECT_EQ(run.options.controller_pointer_speed, 50);
    EXPECT_EQ(parse_options({"--controller-pointer-speed", "4001"}, s.options).error,
              "--controller-pointer-speed: not a whole number from 50 to 4000: 4001");
    EXPECT_EQ(run.options.window_scale, 2);  // from the file
}

// A damaged line is named with its file and line and its default is used;
// the other lines still count.
TEST_F(HostSettingsTest, ADamagedLineIsReportedAndItsDefaultUsed) {
    write(
        "# comment\nfps = fast\nmouse-speed = 50\nfullscreen = yes\nwindow-scale = 17\nbogus = 1\n"
        "no equals sign\nsound = 0\nwindow-width = 800\nwindow-x = \x1b[31m\ncontroller-pointer-speed = 10\n");
    std::ostringstream err;
    const HostSettings s = load_host_settings(path, err);
    const std::string where = path + ", line ";
    for (const std::string& line :
         {where + "2: fps = fast: not a whole number from 0 to 1000; the default is used",
          where + "3: mouse-speed = 50: not a factor from 0.1 to 10; the default is used",
          where + "4: fullscreen = yes: not 0 or 1; the default is used",
          where + "5: window-scale = 17: not a whole number from 1 to 16; the default is used",
          where + "6: \"bogus = 1\" is no setting (VT_M --help lists them)",
          where + "7: \"no equals sign\" is no setting (VT_M --help lists them)",
          where + "10: window-x = \\x1b[31m: not a whole number from -32768 to 32767; the default is used",
          where + "11: controller-pointer-speed = 10: not a whole number from 50 to 4000; the default is used"})
        EXPECT_NE(err.str().find(line + "\n"), std::string::npos) << line << "\n" << err.str();
    EXPECT_EQ(s.options.fps, 35);
    EXPECT_EQ(s.options.mouse_speed, 1.0f);
    EXPECT_EQ(s.options.controller_pointer_speed, 400);
    EXPECT_FALSE(s.options.fullscreen);
    EXPECT_FALSE(s.options.window_scale);
    EXPECT_FALSE(s.options.sound);
    EXPECT_FALSE(s.placement) << "a width without a height is no size";
}

// The window's state goes into its keys; every other line stays as it was.
TEST_F(HostSettingsTest, TheWindowsStateIsSavedKeepingTheOtherLines) {
    write("# mine\nfps = 50\nwindow-width = 1\n");
    std::ostringstream err;
    save_window_placement(path, {false, 1100, 800, 12, 34}, err);
    EXPECT_EQ(read(),
              "# mine\nfps = 50\nwindow-width = 1100\nfullscreen = 0\nwindow-height = 800\nwindow-x = 12\n"
              "window-y = 34\n");
    // Full screen keeps the size and place the window had before.
    save_window_placement(path, {true, 1920, 1080, 0, 0}, err);
    const HostSettings s = load_host_settings(path, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(s.options.fullscreen);
    ASSERT_TRUE(s.placement);
    EXPECT_EQ(s.placement->width, 1100);
    EXPECT_EQ(s.placement->x, 12);
}

}  // namespace
}  // namespace vx
