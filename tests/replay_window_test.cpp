// A session played in the window host under a virtual X server, with real
// X input events, and its headless replay: the same frames and the same
// files.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <SDL.h>
#include <stdlib.h>

#include <png.h>

#include "host_headless.h"
#include "host_window.h"
#include "replay_capture.h"
#include "test_support.h"
#include "window_picture.h"

namespace vx {
namespace {

using test::lines_of;

using test::read_file;

using test::ChildProcess;
using test::GameFolder;
using test::RunResult;

// A virtual X server and xdotool driving the game's window on it.
class VirtualDesktop {
public:
    const std::string& display() const { return server_.display(); }

    // Runs xdotool to its end and hands back only what it printed. Its exit status is dropped, so
    // a caller learns of a failed search by finding no text.
    std::string xdotool(const std::vector<std::string>& args) const {
        return ChildProcess("/usr/bin/xdotool", args, {"DISPLAY=" + display()}).finish().out;
    }
    // The game's window once it shows `program`, or empty when it does not.
    std::string wait_for_window(const std::string& program) const {
        return wait_for_title([&](const std::string& title) { return title == window_title(program); });
    }
    // The game's window once its title is one that `matches`, or empty when
    // none comes.
    std::string wait_for_title(const std::function<bool(const std::string&)>& matches) const {
        std::string window;
        // Each poll searches again, because the window may not exist yet or may still carry
        // another title. The result of wait_until is not needed: if it gives up, `window` is still
        // empty, and that is what the callers test.
        test::wait_until([&] {
            std::istringstream found(xdotool({"search", "--class", "vx"}));
            // The search prints window ids separated by white space. When several windows match,
            // the last one listed is kept.
            for (std::string id; found >> id;) {
                std::string name = xdotool({"getwindowname", id});
                // xdotool ends the name with a line feed. Left in place, it would defeat both the
                // exact comparison in wait_for_window and the ends_with tests on titles.
                if (!name.empty() && name.back() == '\n') name.pop_back();
                if (matches(name)) window = id;
            }
            return !window.empty();
        });
        return window;
    }

private:
    test::XvfbServer server_{1280, 1024};
};

// Where a pointer position in driver coordinates lies in the window: the
// 4:3 picture letterboxed into the window's size.
struct WindowPicture {
    // Both stay 0 when xdotool reports no geometry, so a test has to check them before it relies
    // on at().
    int width = 0, height = 0;

    static WindowPicture of(const VirtualDesktop& desktop, const std::string& window) {
        WindowPicture picture;
        // With --shell the geometry comes as KEY=value lines. The offsets 6 and 7 below are the
        // lengths of "WIDTH=" and "HEIGHT=".
        std::istringstream lines(desktop.xdotool({"getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("WIDTH=")) picture.width = std::stoi(line.substr(6));
            if (line.starts_with("HEIGHT=")) picture.height = std::stoi(line.substr(7));
        }
        return picture;
    }
    // driver_height: 200 in the 320 x 200 mode, 480 in 640 x 480.
    std::vector<std::string> at(int x, int y, int driver_height) const {
        // The smaller ratio makes the whole 640 x 480 plane fit; what is left over is split evenly
        // into bars. A 1280 x 720 window gives a scale of 1.5, bars of 160 pixels left and right,
        // and none above or below.
        const double scale = std::min(width / 640.0, height / 480.0);
        const double left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
        // x counts 640 columns in either mode, so only y depends on the mode's height. Adding 0.5
        // aims at the middle of a driver pixel, which keeps the truncation to int from landing on
        // its neighbour. Driver row 5 of 200 becomes 5.5 * 2.4 = 13.2 on the plane, so (400, 5)
        // lies at (400, 13) in a 640 x 480 window.
        const double plane_y = (y + 0.5) * 480.0 / driver_height;
        return {std::to_string(static_cast<int>(left + (x + 0.5) * scale)),
                std::to_string(static_cast<int>(top + plane_y * scale))};
    }
};

TEST(ReplayWindow, ASessionPlayedInTheWindowReplaysHeadlessToTheSameFramesAndFiles) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDesktop desktop;
    ASSERT_FALSE(desktop.display().empty()) << "Xvfb gave no display";

    GameFolder folder;
    const std::filesystem::path records = folder.path() / "records";
    std::filesystem::create_directory(records);
    // One process plays the whole session. The programs that follow each other show up as changes
    // of the window title, and the script and the frame hashes run on through all of them.
    ChildProcess game(
        "VT_M",
        {"--record", (records / "session.txt").string(), "--frame-hashes", (records / "window.hashes").string()},
        {"DISPLAY=" + desktop.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
         "ASAN_OPTIONS=detect_leaks=0"});
    const std::string window = desktop.wait_for_window("VT_M");
    ASSERT_FALSE(window.empty()) << "no window named VT_M";
    // The key and type commands below name no window, so their events go to whichever window has
    // the focus.
    desktop.xdotool({"windowfocus", "--sync", window});
    // Measured once and used by every later click, as is the window id. The test therefore relies
    // on the window keeping its id and its size while the programs change.
    const WindowPicture picture = WindowPicture::of(desktop, window);
    ASSERT_GT(picture.width, 0);
    // Waits until the game has passed `boundaries` more frame boundaries, as
    // its frame-hash file shows: the screens are ready however slow the
    // machine.
    auto advance = [&](std::size_t boundaries) {
        // The hash file holds one line for each boundary, so its line count serves as the game's
        // clock.
        const auto count = [&] { return lines_of(read_file(records / "window.hashes")).size(); };
        const std::size_t start = count();
        ASSERT_TRUE(test::wait_until([&] { return count() >= start + boundaries; }))
            << "the game did not pass " << boundaries << " more boundaries after " << start;
    };
    // A click once the game has seen the pointer there; the game then runs
    // on for 25 boundaries, unless the click ends it.
    auto click = [&](int x, int y, int driver_height, bool ends = false) {
        // With --window the coordinates count from the window's own corner, which is what
        // WindowPicture::at returns.
        std::vector<std::string> args = {"mousemove", "--window", window};
        for (const std::string& a : picture.at(x, y, driver_height)) args.push_back(a);
        desktop.xdotool(args);
        advance(3);
        desktop.xdotool({"click", "1"});
        // A click that ends the game must not wait here: the hash file would stop growing and
        // advance would fail.
        if (!ends) advance(25);
    };

    // A new pilot, BEGIN, instant action launched, a little flight, the exit
    // dialog answered, back to the command center and its EXIT.
    advance(40);
    // The typing takes in an edit as well: "bob", BackSpace leaves "bo", and "b" makes it "bob"
    // again. The file then holds the name in capitals, padded with blanks to six characters,
    // before the line end.
    desktop.xdotool({"type", "--delay", "120", "bob"});
    desktop.xdotool({"key", "BackSpace"});
    desktop.xdotool({"type", "b"});
    desktop.xdotool({"key", "Return"});
    ASSERT_TRUE(test::wait_until([&] { return folder.read("PILOT.DAT") == "BOB   \r\n"; }))
        << "the callsign typed did not arrive: " << folder.read("PILOT.DAT");
    advance(25);
    click(400, 5, 200);
    // The title is the sign that the next program is running. Waiting for it before the next input
    // keeps a click from reaching the program that is on its way out.
    ASSERT_FALSE(desktop.wait_for_window("VX_M").empty()) << "BEGIN did not start VX_M";
    advance(25);
    click(50, 165, 200);
    click(50, 165, 200);
    click(50, 195, 200);
    ASSERT_FALSE(desktop.wait_for_window("ZEK2").empty()) << "LAUNCH did not start ZEK2";
    advance(35);
    // The moves alternate between 60 right and 40 left while the vertical part runs -1, 0, 1
    // twice, so the pointer ends 60 to the right at its old height. The "--" keeps xdotool from
    // taking a negative number for an option.
    for (int step = 0; step < 6; ++step) {
        desktop.xdotool(
            {"mousemove_relative", "--", std::to_string(step % 2 ? -40 : 60), std::to_string(step % 3 - 1)});
        // Boundaries pass between the moves, so the recording gets them as separate movements and
        // not as one sum.
        advance(8);
    }
    desktop.xdotool({"key", "Tab"});
    advance(50);
    desktop.xdotool({"key", "Escape"});
    advance(25);
    desktop.xdotool({"type", "y"});
    ASSERT_FALSE(desktop.wait_for_window("VX_M").empty()) << "the exit dialog did not end the mission";
    advance(25);
    click(50, 5, 200);
    ASSERT_FALSE(desktop.wait_for_window("VT_M").empty()) << "the exit button did not start VT_M";
    advance(25);
    click(318, 14, 200, true);
    const RunResult played = game.finish({}, std::chrono::seconds(60));
    ASSERT_EQ(played.status, 0) << "EXIT did not end the system: " << played.err;

    // The records lie inside the game folder. They are read and removed before the folder is
    // listed, because the replay's folder has no such files and the comparison at the end would
    // fail.
    const std::string script = read_file(records / "session.txt");
    const std::string window_hashes = read_file(records / "window.hashes");
    std::filesystem::remove_all(records);
    const std::map<std::string, std::string> played_files = test::files_of(folder.path());
    // The comparison with the replay would also hold for two empty or very short runs; this makes
    // sure that a real session was recorded.
    EXPECT_GT(std::count(window_hashes.begin(), window_hashes.end(), '\n'), 200) << window_hashes;
    ASSERT_TRUE(played_files.count("BOB.PLT")) << script;
    for (const char* program : {"VT_M", "VX_M", "ZEK2"})
        EXPECT_NE(script.find(std::string("\nexpect ") + program + "\n"), std::string::npos) << program;

    const test::HeadlessReplay replayed = test::replay_in_fresh_folder(script);
    EXPECT_EQ(replayed.run.status, 0) << replayed.run.err;
    // These are the five programs in the order in which their titles were awaited above, with VX_M
    // and VT_M coming back after the mission.
    EXPECT_EQ(replayed.run.out, "started VT_M\nstarted VX_M\nstarted ZEK2\nstarted VX_M\nstarted VT_M\n");
    EXPECT_EQ(replayed.frame_hashes, window_hashes);
    EXPECT_EQ(replayed.files, played_files);
}

// Moves a virtual joystick before each boundary when it runs in the window
// host, as a player would move a real one; in any host it writes down what
// it reads of the joystick after each boundary.
class StickProbe : public Program {
public:
    StickProbe(Host& host, std::vector<std::string>& log) : Program(host), log_(log) {}

    void run() override {
        screen.set_mode(ScreenMode::low);
        // The same program runs in both hosts. Under the headless one the cast gives null, no
        // stick is made, and the loop only reads, so its readings have to come from the script.
        const bool in_window = dynamic_cast<WindowHost*>(&host) != nullptr;
        int device = -1;
        SDL_Joystick* stick = nullptr;
        if (in_window) {
            // The device has two axes, two buttons and no hats, which matches the two axes and two
            // buttons set in the loop.
            device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
            stick = SDL_JoystickOpen(device);
            ASSERT_NE(stick, nullptr) << SDL_GetError();
        }
        const struct {
            Sint16 x, y;
            bool first, second;  // buttons held at the boundary
            bool tapped;  // the first button pressed and released before it
            bool ask;  // the presses asked for after it
        } steps[] = {
            {0, 0, false, false, false, false},       {32767, -32768, false, false, false, false},
            {1000, -1000, false, false, true, false}, {1000, -1000, false, false, false, true},
            {1000, -1000, false, true, false, false}, {-5000, 200, false, true, false, true},
            {-5000, 200, false, true, false, true},   {0, 0, true, false, false, false},
            {0, 0, false, false, false, true},        {0, 0, false, false, false, true},
        };
        // One row is one boundary and one line of the log: first the stick is set, then the
        // boundary passes, then the state is read.
        for (const auto& s : steps) {
            if (stick) {
                SDL_JoystickSetVirtualAxis(stick, 0, s.x);
                SDL_JoystickSetVirtualAxis(stick, 1, s.y);
                // SDL compares the virtual stick's state at each update. Without an update between
                // press and release, the second setting would overwrite the first and the tap
                // would never be seen.
                if (s.tapped) {
                    SDL_JoystickSetVirtualButton(stick, 0, 1);
                    SDL_JoystickUpdate();
                }
                SDL_JoystickSetVirtualButton(stick, 0, s.first ? 1 : 0);
                SDL_JoystickSetVirtualButton(stick, 1, s.second ? 1 : 0);
            }
            host.frame_boundary();
            std::string line;
            // Four axes are read although the stick has two, so the readings for the absent ones
            // must replay the same way too.
            for (int n = 0; n < 4; ++n) line += std::to_string(joystick_axis(n)) + " ";
            // Buttons 0 and 4 are read only when the row asks; 1 and 5 are read every time. A
            // press that nobody has asked about can thus wait over several boundaries, and the
            // replay has to keep it just as long.
            for (int n : s.ask ? std::vector<int>{0, 1, 4, 5} : std::vector<int>{1, 5})
                line += joystick_button(n) != 0 ? "1" : "0";
            log_.push_back(line);
        }
        if (stick) {
            SDL_JoystickClose(stick);
            SDL_JoystickDetachVirtual(device);
        }
    }

private:
    std::vector<std::string>& log_;
};

TEST(ReplayWindow, JoystickMovesAndPressesReplayToTheSameReadings) {
    GameFolder folder;
    const char* video = getenv("SDL_VIDEODRIVER");
    // The value is copied because setenv may invalidate the pointer from getenv. After that
    // `video` only tells whether the variable was set at all, so that it can be removed again if
    // it was not.
    const std::string saved_video = video ? video : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<std::string> window_log, replay_log;
    std::ostringstream script;
    {
        // The host lives in this inner scope and is gone before the script is read and the
        // variable is put back. The stream it records into is declared outside and outlives it.
        WindowOptions options;
        options.record = &script;
        options.sound = false;
        WindowHost host(options);
        EXPECT_EQ(run_system(host, "J",
                             [&](const std::string& name, Host& h) {
                                 // The factory knows one program, "J", and gives null for any
                                 // other name.
                                 return name == "J" ? std::make_unique<StickProbe>(h, window_log) : nullptr;
                             }),
                  0);
    }
    if (video) setenv("SDL_VIDEODRIVER", saved_video.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    // One line for each row of the steps table; the checks below index into the log and need it
    // complete. Row 1 pushes the stick to 32767 and -32768, which the program reads as 190 and 10.
    ASSERT_EQ(window_log.size(), 10u);
    // The stick was seen: moved, tapped and held.
    EXPECT_NE(window_log[1].find("190 10 "), std::string::npos) << window_log[1];
    // The tap was made before row 2's boundary, where button 0 was not asked for. Row 3 asks and
    // gets 1 for button 0 although it is up by then, and 0 for buttons 1, 4 and 5.
    EXPECT_TRUE(window_log[3].ends_with("1000")) << window_log[3];

    std::istringstream replay_script(script.str());
    std::ostringstream out, err;
    // No stick exists in this run, so equal logs show that the script alone carries the axes, the
    // held buttons and the waiting presses.
    const int status = run_headless(replay_script, out, err, {}, "J", [&](const std::string& name, Host& h) {
        return name == "J" ? std::make_unique<StickProbe>(h, replay_log) : nullptr;
    });
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(replay_log, window_log) << script.str();
}

// --- recordings watched in the window

// A PNG file's pixels as RGBA, empty when it cannot be read; with
// four_by_three, its rows as the window shows them at 4:3 (F12's picture).
std::vector<std::uint8_t> rgba_of(const std::filesystem::path& path, bool four_by_three = false) {
    // libpng's simplified interface requires a zeroed structure with the version filled in before
    // the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format, so the format is set first. RGBA takes four bytes a pixel:
    // 640 x 480 gives 1,228,800 bytes.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    if (!four_by_three) return pixels;
    const auto width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    std::vector<std::uint8_t> shown;
    // Each entry is the number of the source row to show at that place, and a row may come up more
    // than once. Rows are packed without padding, so row 3 of a picture 320 wide starts at byte 3
    // * 320 * 4 = 3840.
    for (const int row : four_by_three_rows(width, height)) {
        const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(row) * width * 4;
        shown.insert(shown.end(), from, from + width * 4);
    }
    return shown;
}

// A recording of the tests, watched in a window under a virtual X server.
struct WatchedReplay {
    VirtualDesktop desktop;
    // The recording predates recordings that carry their folder: it
    // replays in a copy of the current folder, a fresh game folder.
    GameFolder folder;
    // Declared before `drawn`, whose path is built from it: members are initialized in the order
    // of their declaration.
    test::ScratchFolder out;
    const std::filesystem::path recording = test::recordings_dir / "campaign_briefing_and_launch.txt";
    const std::filesystem::path hashes = test::recordings_dir / "campaign_briefing_and_launch.hashes";
    const std::filesystem::path drawn = out.path() / "drawn.hashes";

    // The drawn hashes and the settings file go to the scratch folder, so that `folder` can be
    // compared before and after without them.
    ChildProcess start(const std::filesystem::path& check, const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"--replay",
                                         recording.string(),
                                         "--check",
                                         check.string(),
                                         "--frame-hashes",
                                         drawn.string(),
                                         "--no-sound",
                                         "--window-scale",
                                         "1",
                                         "--config",
                                         (out.path() / "vx.ini").string()};
        args.insert(args.end(), more.begin(), more.end());
        return ChildProcess("VT_M", args,
                            {"DISPLAY=" + desktop.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                             "ASAN_OPTIONS=detect_leaks=0"});
    }
    // Pauses the replay in `window`; the boundary it stands at, 0 when it
    // did not stop.
    std::size_t pause(const std::string& window) const {
        desktop.xdotool({"windowfocus", "--sync", window});
        desktop.xdotool({"key", "space"});
        // The count is taken only after the title says that the replay is paused; taken earlier,
        // it could miss boundaries still being drawn. The title matched here has no pace in it, so
        // this works only at the normal pace.
        if (desktop.wait_for_title([](const std::string& t) { return t.ends_with(" (paused)"); }).empty()) return 0;
        return boundaries_drawn();
    }
    std::size_t boundaries_drawn() const { return lines_of(read_file(drawn)).size(); }
};

bool is_replay_title(const std::string& title) { return title.starts_with("VX \u2014 Replay \u2014 "); }

TEST(ReplayWindow, ARecordingWatchedPausedAndAtEightTimesItsPaceShowsItsFrames) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    WatchedReplay replay;
    ASSERT_FALSE(replay.desktop.display().empty()) << "Xvfb gave no display";
    // Taken before the replay starts, for the comparison at the end of the test.
    const std::map<std::string, std::string> files_before = test::files_of(replay.folder.path());
    ChildProcess game = replay.start(replay.hashes);
    const std::string window = replay.desktop.wait_for_title(is_replay_title);
    ASSERT_FALSE(window.empty()) << "no replay window";

    // Paused, the replay stands at one boundary.
    const std::size_t paused_at = replay.pause(window);
    ASSERT_GT(paused_at, 0u) << "the replay did not pause";
    // Here the wait is meant to run out: it returns true only if the count changes within a second
    // and a half.
    EXPECT_FALSE(
        test::wait_until([&] { return replay.boundaries_drawn() != paused_at; }, std::chrono::milliseconds(1500)))
        << "the paused replay went on";

    // The window shows the game's picture of that boundary (F12 writes it).
    replay.desktop.xdotool({"key", "F12"});
    const std::filesystem::path shot = replay.folder.path() / "shot-0001.png";
    // The file may exist before it is complete. rgba_of gives nothing for a picture it cannot
    // decode, so the poll goes on until the whole of it is there.
    EXPECT_TRUE(test::wait_until([&] { return !rgba_of(shot).empty(); })) << "F12 wrote no picture";
    std::string headless_hashes;
    const std::filesystem::path expected = replay.out.path() / "expected.png";
    // Draws the same boundary headless as the reference. That picture has the game's own rows, so
    // it is stretched to 4:3 for the comparison, while the screenshot already has that shape.
    test::replay_recording("campaign_briefing_and_launch", headless_hashes, {{paused_at, expected}});
    const std::vector<std::uint8_t> shown = rgba_of(shot);
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(shown == rgba_of(expected, true)) << "the window's picture is not the one of boundary " << paused_at;

    // The pace goes 2x, 4x, 8x with the three pluses and back to 4x with the minus.
    replay.desktop.xdotool({"key", "plus", "plus", "plus", "minus"});
    EXPECT_FALSE(
        replay.desktop
            .wait_for_title([](const std::string& t) { return is_replay_title(t) && t.ends_with(" (4x, paused)"); })
            .empty());
    // The first plus brings the pace to 8x and the second leaves it there, since that is the
    // highest.
    replay.desktop.xdotool({"key", "plus", "plus"});
    EXPECT_FALSE(
        replay.desktop
            .wait_for_title([](const std::string& t) { return is_replay_title(t) && t.ends_with(" (8x, paused)"); })
            .empty());
    replay.desktop.xdotool({"key", "space"});
    const RunResult r = game.finish({}, std::chrono::seconds(60));
    EXPECT_EQ(r.status, 0) << r.err;
    // Equal files mean that the pause and the faster pace neither dropped nor repeated a boundary.
    EXPECT_EQ(read_file(replay.drawn), read_file(replay.hashes));
    // The replay launched a mission in a copy: the folder it was started in
    // holds only the screenshot more.
    std::map<std::string, std::string> files_after = test::files_of(replay.folder.path());
    // Taking the screenshot out checks that it was written there and leaves the rest to be
    // compared with the list from the start.
    EXPECT_EQ(files_after.erase("shot-0001.png"), 1u);
    EXPECT_TRUE(files_after == files_before) << "watching the replay changed the game folder";
}

// With --hires the replay draws the hi-res picture of its own run, at the
// factor of the window it opened (640 x 480: twice the 320 x 200 screens).
TEST(ReplayWindow, WithHiresTheWindowShowsTheHiresPictureOfTheReplayedFrame) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    WatchedReplay replay;
    ASSERT_FALSE(replay.desktop.display().empty()) << "Xvfb gave no display";
    ChildProcess game = replay.start(replay.hashes, {"--hires"});
    const std::string window = replay.desktop.wait_for_title(is_replay_title);
    ASSERT_FALSE(window.empty()) << "no replay window";
    const std::size_t paused_at = replay.pause(window);
    ASSERT_GT(paused_at, 0u) << "the replay did not pause";
    replay.desktop.xdotool({"key", "F12"});
    const std::filesystem::path shot = replay.folder.path() / "shot-0001.png";
    EXPECT_TRUE(test::wait_until([&] { return !rgba_of(shot).empty(); })) << "F12 wrote no picture";
    std::string headless_hashes;
    const std::filesystem::path expected = replay.out.path() / "expected.png";
    // The last argument is the hi-res factor, 2, the same as that of the window opened at scale 1.
    test::replay_recording("campaign_briefing_and_launch", headless_hashes, {{paused_at, expected}}, 2);
    const std::vector<std::uint8_t> shown = rgba_of(shot);
    EXPECT_EQ(shown.size(), std::size_t{640} * 480 * 4) << "not the 320 x 200 screen at twice its size, at 4:3";
    EXPECT_TRUE(shown == rgba_of(expected, true))
        << "the window's picture is not the hi-res one of boundary " << paused_at;
    // The replay is still paused here. Escape ends it without playing the rest, and that counts as
    // success.
    replay.desktop.xdotool({"key", "Escape"});
    const RunResult r = game.finish({}, std::chrono::seconds(60));
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ReplayWindow, EscapeEndsAReplayEarlyAndThatIsNoDifference) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    WatchedReplay replay;
    ASSERT_FALSE(replay.desktop.display().empty()) << "Xvfb gave no display";
    ChildProcess game = replay.start(replay.hashes);
    const std::string window = replay.desktop.wait_for_title(is_replay_title);
    ASSERT_FALSE(window.empty()) << "no replay window";
    replay.desktop.xdotool({"windowfocus", "--sync", window});
    replay.desktop.xdotool({"key", "Escape"});
    const RunResult r = game.finish({}, std::chrono::seconds(60));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("frames differ"), std::string::npos) << r.err;
    // Fewer boundaries than the recording has: the replay really ended early and did not just run
    // out.
    EXPECT_LT(replay.boundaries_drawn(), lines_of(read_file(replay.hashes)).size());
}

TEST(ReplayWindow, AFrameThatDiffersStopsTheReplayAndTheWindowSaysWhere) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    WatchedReplay replay;
    ASSERT_FALSE(replay.desktop.display().empty()) << "Xvfb gave no display";
    std::vector<std::string> lines = lines_of(read_file(replay.hashes));
    ASSERT_GT(lines.size(), 30u);
    // The last 16 characters of a line are its hash. Index 29 is the thirtieth line, hence the
    // boundary 30 expected below, and the check above makes sure that there is such a line.
    lines[29].replace(lines[29].size() - 16, 16, std::string(16, '0'));
    std::string altered;
    for (const std::string& line : lines) altered += line + "\n";
    const std::filesystem::path check = replay.out.path() / "altered.hashes";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the replay opens it.
    std::ofstream(check, std::ios::binary) << altered;

    ChildProcess game = replay.start(check);
    const std::string window = replay.desktop.wait_for_title(
        [](const std::string& t) { return t.starts_with("VX \u2014 Replay stopped: frames differ at boundary 30 "); });
    ASSERT_FALSE(window.empty()) << "the title does not name the boundary";
    // The differing boundary still gets its own line in the drawn hashes, and none follows it.
    EXPECT_EQ(replay.boundaries_drawn(), 30u);
    replay.desktop.xdotool({"windowfocus", "--sync", window});
    // The window stays open with its message until a key closes it. The difference is then still
    // reported through status 2, unlike an Escape during a matching replay, which gives 0.
    replay.desktop.xdotool({"key", "Escape"});
    const RunResult r = game.finish({}, std::chrono::seconds(60));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("frames differ at boundary 30 ("), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vx
