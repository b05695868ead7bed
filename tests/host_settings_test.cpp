#include "host_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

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
    std::string read() const { return read(path); }
    static std::string read(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // What stands at a path, not following a link; with the content of the
    // regular file it is or leads to.
    struct Entry {
        mode_t type = 0;
        ino_t inode = 0;
        std::string content;
        bool operator==(const Entry&) const = default;
        friend void PrintTo(const Entry& e, std::ostream* out) {
            *out << "type " << std::oct << e.type << std::dec << ", inode " << e.inode << ", \"" << e.content << "\"";
        }
    };
    static Entry entry(const std::string& name) {
        Entry e;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) return e;
        e.type = info.st_mode & S_IFMT;
        e.inode = info.st_ino;
        if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) e.content = read(name);
        return e;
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
        EXPECT_EQ(s->options.window.fullscreen, defaults.window.fullscreen);
        EXPECT_EQ(s->options.window.window_scale, defaults.window.window_scale);
        EXPECT_EQ(s->options.window.fps, defaults.window.fps);
        EXPECT_EQ(s->options.window.hires, defaults.window.hires);
        EXPECT_EQ(s->options.window.pause_without_focus, defaults.window.pause_without_focus);
        EXPECT_EQ(s->options.window.mouse_speed, defaults.window.mouse_speed);
        EXPECT_EQ(s->options.window.controller_pointer_speed, defaults.window.controller_pointer_speed);
        EXPECT_EQ(s->options.window.sound, defaults.window.sound);
        EXPECT_FALSE(s->placement);
        EXPECT_TRUE(s->saveable);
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
    EXPECT_TRUE(s.options.window.fullscreen);
    EXPECT_EQ(s.options.window.window_scale, 2);
    EXPECT_TRUE(s.options.window.integer_scaling);
    EXPECT_TRUE(s.options.window.hires);
    EXPECT_EQ(s.options.window.fps, 60);
    EXPECT_FALSE(s.options.window.pause_without_focus);
    EXPECT_EQ(s.options.window.mouse_speed, 2.5f);
    EXPECT_EQ(s.options.window.controller_pointer_speed, 900);
    EXPECT_FALSE(s.options.window.sound);
    ASSERT_TRUE(s.placement);
    EXPECT_EQ(s.placement->width, 1000);
    EXPECT_EQ(s.placement->height, 700);
    EXPECT_EQ(s.placement->x, -5);
    EXPECT_EQ(s.placement->y, 40);

    const ParsedOptions run =
        parse_options({"--fps", "20", "--mouse-speed", "1", "--controller-pointer-speed", "50"}, s.options);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.options.window.fps, 20);
    EXPECT_EQ(run.options.window.mouse_speed, 1.0f);
    EXPECT_EQ(run.options.window.controller_pointer_speed, 50);
    EXPECT_EQ(parse_options({"--controller-pointer-speed", "4001"}, s.options).error,
              "--controller-pointer-speed: not a whole number from 50 to 4000: 4001");
    EXPECT_EQ(run.options.window.window_scale, 2);  // from the file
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
    EXPECT_EQ(s.options.window.fps, 35);
    EXPECT_EQ(s.options.window.mouse_speed, 1.0f);
    EXPECT_EQ(s.options.window.controller_pointer_speed, 400);
    EXPECT_FALSE(s.options.window.fullscreen);
    EXPECT_FALSE(s.options.window.window_scale);
    EXPECT_FALSE(s.options.window.sound);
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
    EXPECT_TRUE(s.options.window.fullscreen);
    ASSERT_TRUE(s.placement);
    EXPECT_EQ(s.placement->width, 1100);
    EXPECT_EQ(s.placement->x, 12);
    // A volume the player chose while playing is kept, and read back.
    save_window_placement(path, {false, 1100, 800, 12, 34, 40}, err);
    EXPECT_NE(read().find("\nvolume = 40\n"), std::string::npos) << read();
    EXPECT_EQ(load_host_settings(path, err).options.window.volume, 40);
}

// The [keys] section binds keys of the window to keys of the game, in the
// order given; a line that names no game key is reported with its file and
// line and left out (the window reports a window key of no name); another
// section is reported and its lines left out. The window's state is saved before the section.
TEST_F(HostSettingsTest, TheKeysSectionBindsWindowKeysToGameKeys) {
    write(
        "fps = 50\n[keys]\nKP_Plus = +\nUp = +\nKeypad 7 = ENTER\nNoSuchKey = x\nDown = plus\nLeft\n"
        "Right = F10\n[other]\nsound = 0\n");
    std::ostringstream err;
    const HostSettings s = load_host_settings(path, err);
    const std::vector<KeyBinding>& b = s.options.window.key_bindings;
    const struct {
        const char* window_key;
        std::string game_key;
        int line;
    } bound[] = {{"KP_Plus", "+", 3},
                 {"Up", "+", 4},
                 {"Keypad 7", "\r", 5},
                 {"NoSuchKey", "x", 6},
                 {"Right", extended_key(68), 9}};
    ASSERT_EQ(b.size(), std::size(bound)) << err.str();
    for (std::size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].window_key, bound[i].window_key);
        EXPECT_EQ(b[i].game_key, bound[i].game_key) << bound[i].window_key;
        EXPECT_EQ(b[i].where, path + ", line " + std::to_string(bound[i].line));
    }
    const std::string where = path + ", line ";
    for (const std::string& line : {where + "7: \"Down = plus\" binds no key", where + "8: \"Left\" binds no key",
                                    where + "10: \"[other]\" is no section"})
        EXPECT_NE(err.str().find(line), std::string::npos) << line << "\n" << err.str();
    EXPECT_EQ(s.options.window.fps, 50);
    EXPECT_TRUE(s.options.window.sound) << "a setting in another section was taken";

    save_window_placement(path, {false, 1100, 800, 12, 34}, err);
    const std::string saved = read();
    EXPECT_LT(saved.find("window-width = 1100\n"), saved.find("[keys]\n")) << saved;
    EXPECT_EQ(load_host_settings(path, err).options.window.key_bindings.size(), std::size(bound)) << saved;
}

// A settings file that is not a regular file of its own is never replaced:
// what stands there stays (a link stays a link, a pipe a pipe), its
// defaults are used unless it is a plain file with a second name, and the
// save says why it saved nothing. A file of exactly the size limit is read
// and saved as any other.
TEST_F(HostSettingsTest, OnlyARegularFileOfItsOwnIsSavedInto) {
    const std::string outside = (folder.path() / "outside.ini").string();
    const auto plain = [](const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
        return true;
    };
    const std::string limit_text = "fps = 50\n#" + std::string(64 * 1024 - 11, 'x') + "\n";
    const struct {
        const char* what;
        // Makes the thing at the path; false when this system cannot.
        std::function<bool()> make;
        // Why nothing is saved; empty when the file is saved into.
        std::string why;
        bool read;  // its fps = 50 counts
    } cases[] = {
        {"a link",
         [&] { return plain(outside, "fps = 50\n") && (std::filesystem::create_symlink(outside, path), true); },
         "is a link, not a file", false},
        {"a dangling link", [&] { return std::filesystem::create_symlink(outside + ".none", path), true; },
         "is a link, not a file", false},
        {"a second name",
         [&] { return plain(outside, "fps = 50\n") && (std::filesystem::create_hard_link(outside, path), true); },
         "has another name (a hard link), not a file of its own", true},
        {"a pipe", [&] { return ::mkfifo(path.c_str(), 0644) == 0; }, "is not a regular file", false},
        {"a device", [&] { return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }, "is not a regular file",
         false},
        {"a folder", [&] { return std::filesystem::create_directory(path); }, "is a folder, not a file", false},
        {"over 64 KiB", [&] { return plain(path, limit_text + "\n"); }, "is larger than 64 KiB", false},
        {"unreadable", [&] { return ::geteuid() != 0 && plain(path, "fps = 50\n") && ::chmod(path.c_str(), 0) == 0; },
         "cannot be read: Permission denied", false},
        {"64 KiB", [&] { return plain(path, limit_text); }, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::filesystem::remove(outside);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!c.make()) continue;
        const Entry before = entry(path), outside_before = entry(outside);
        std::ostringstream err;
        const HostSettings s = load_host_settings(path, err);
        EXPECT_EQ(err.str(), c.read || c.why.empty() ? "" : path + ": " + c.why + "; the defaults are used\n");
        EXPECT_EQ(s.options.window.fps, c.read ? 50 : 35);
        EXPECT_EQ(s.saveable, c.why.empty());
        err.str("");
        save_window_placement(path, {false, 1100, 800, 12, 34}, err);
        if (c.why.empty()) {
            EXPECT_EQ(err.str(), "");
            EXPECT_NE(read().find("\nwindow-width = 1100\n"), std::string::npos);
            continue;
        }
        EXPECT_EQ(err.str(), path + ": " + c.why + "; the window's size is not saved\n");
        EXPECT_EQ(entry(path), before);
        EXPECT_EQ(entry(outside), outside_before);
    }
}

// The file is checked again when the game ends: one that became a link or
// got a second name while the game ran is left as it is.
TEST_F(HostSettingsTest, AFileThatChangedWhileTheGameRanIsNotSavedOver) {
    const std::string outside = (folder.path() / "outside.ini").string();
    const struct {
        const char* what;
        std::function<void()> change;
        std::string why;
    } cases[] = {
        {"became a link",
         [&] {
             std::filesystem::rename(path, outside);
             std::filesystem::create_symlink(outside, path);
         },
         "is a link, not a file"},
        {"got a second name", [&] { std::filesystem::create_hard_link(path, outside); },
         "has another name (a hard link), not a file of its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        std::filesystem::remove(outside);
        write("fps = 50\n");
        std::ostringstream err;
        EXPECT_TRUE(load_host_settings(path, err).saveable);
        c.change();
        const Entry before = entry(path);
        save_window_placement(path, {false, 1100, 800, 12, 34}, err);
        EXPECT_EQ(err.str(), path + ": " + c.why + "; the window's size is not saved\n");
        EXPECT_EQ(entry(path), before);
        EXPECT_EQ(read(outside), "fps = 50\n");
    }
}

// Of a key given more than once the last line counts, also when its value is
// damaged or empty; each earlier line is reported once.
TEST_F(HostSettingsTest, AKeyGivenAgainCountsAtItsLastLine) {
    const struct {
        const char* text;
        std::vector<std::string> err;  // after the file's name
        int fps;
        int width;  // 0: no size
    } cases[] = {
        {"fps = 20\nfps = 30\n\nfps = 40\n",
         {", line 1: fps is given again on line 2; the last one counts",
          ", line 2: fps is given again on line 4; the last one counts"},
         40,
         0},
        {"fps = 50\n# fps = 60\nfps = fast\n",
         {", line 1: fps is given again on line 3; the last one counts",
          ", line 3: fps = fast: not a whole number from 0 to 1000; the default is used"},
         35,
         0},
        {"window-width = 800\nwindow-height = 600\nwindow-width = 1000\n",
         {", line 1: window-width is given again on line 3; the last one counts"},
         35,
         1000},
        {"window-width = 800\nwindow-height = 600\nwindow-width =\n",
         {", line 1: window-width is given again on line 3; the last one counts"},
         35,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        std::ostringstream err;
        const HostSettings s = load_host_settings(path, err);
        std::string expected;
        for (const std::string& line : c.err) expected += path + line + "\n";
        EXPECT_EQ(err.str(), expected);
        EXPECT_EQ(s.options.window.fps, c.fps);
        EXPECT_EQ(s.placement ? s.placement->width : 0, c.width);
    }
}

// The save rewrites the line the load reads: the last of a key given twice.
TEST_F(HostSettingsTest, SavingRewritesTheLastLineOfAKeyGivenTwice) {
    write("window-width = 800\nwindow-height = 600\nfps = 50\nwindow-width = 900\n");
    std::ostringstream err;
    save_window_placement(path, {false, 1100, 800, 12, 34}, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(read(),
              "window-width = 800\nwindow-height = 800\nfps = 50\nwindow-width = 1100\nfullscreen = 0\nwindow-x = 12\n"
              "window-y = 34\n");
    const HostSettings s = load_host_settings(path, err);
    ASSERT_TRUE(s.placement);
    EXPECT_EQ(s.placement->width, 1100);
    EXPECT_EQ(s.placement->height, 800);
}

// A byte-order mark, as some editors write, is not part of the first key;
// the save keeps it where it was.
TEST_F(HostSettingsTest, AByteOrderMarkAtTheStartIsSkipped) {
    write(
        "\xEF\xBB\xBF"
        "fullscreen = 1\nfps = 50\n");
    std::ostringstream err;
    const HostSettings s = load_host_settings(path, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(s.options.window.fullscreen);
    EXPECT_EQ(s.options.window.fps, 50);
    save_window_placement(path, {false, 1100, 800, 12, 34}, err);
    EXPECT_EQ(read(),
              "\xEF\xBB\xBF"
              "fullscreen = 0\nfps = 50\nwindow-width = 1100\nwindow-height = 800\nwindow-x = 12\nwindow-y = 34\n");
    EXPECT_FALSE(load_host_settings(path, err).options.window.fullscreen);
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace vx
