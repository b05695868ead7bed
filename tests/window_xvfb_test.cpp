// The built game in a real window under a virtual X server, played with
// real X input events (xdotool): the files it writes, and pictures of the
// window read back from the server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "host_window.h"
#include "test_support.h"

#ifdef VX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace vx {
namespace {

using test::ChildProcess;
using test::GameFolder;
using test::RunResult;
using namespace std::chrono_literals;

bool installed(const char* path) { return access(path, X_OK) == 0; }

// An Xvfb server with one screen, for the object's life, and the host
// settings of the games on it.
class XServer {
public:
    // extra: more options of the server, e.g. its font path.
    XServer(int width, int height, const std::vector<std::string>& extra = {}) : server_(width, height, extra) {}
    const std::string& display() const { return server_.display(); }
    // The host settings of the games on this server: a folder of their own,
    // so no test starts with the window another test left.
    std::string config_home() const { return config_.path().string(); }
    bool started() const { return server_.started(); }

    // Runs an X client to its end; its standard output.
    std::string run(const std::string& client, const std::vector<std::string>& args) const {
        return ChildProcess(client, args, {"DISPLAY=" + display()}).finish({}, 30s).out;
    }
    std::string xdotool(const std::vector<std::string>& args) const { return run("/usr/bin/xdotool", args); }

private:
    test::XvfbServer server_;
    test::ScratchFolder config_{"vx-config"};
};

// Waits until `done` holds, checking every 100 ms, at most `limit`.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The game's window on the server: found by its class and its title (SDL
// may give a hidden helper window the same class), titled after the
// running program's screen.
class GameWindow {
public:
    explicit GameWindow(const XServer& x) : x_(x) {
        wait_for([&] {
            std::istringstream ids(x_.xdotool({"search", "--class", "vx"}));
            for (std::string id; ids >> id;)
                if (first_line(x_.xdotool({"getwindowname", id})).starts_with("VX")) id_ = id;
            return !id_.empty();
        });
    }
    bool found() const { return !id_.empty(); }
    const std::string& id() const { return id_; }
    std::string name() const { return first_line(x_.xdotool({"getwindowname", id_})); }
    // SDL may make the window anew while it opens (for another renderer), so
    // the window first found can be gone: the one with the title is taken.
    bool wait_for_program(const std::string& program) const {
        return wait_for([&] {
            if (name() == window_title(program)) return true;
            std::istringstream ids(x_.xdotool({"search", "--class", "vx"}));
            for (std::string id; ids >> id;) {
                if (first_line(x_.xdotool({"getwindowname", id})) != window_title(program)) continue;
                id_ = id;
                return true;
            }
            return false;
        });
    }
    // Width and height from the server.
    std::pair<int, int> size() const {
        std::istringstream geometry(x_.xdotool({"getwindowgeometry", "--shell", id_}));
        int width = 0, height = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.starts_with("WIDTH=")) width = std::stoi(line.substr(6));
            if (line.starts_with("HEIGHT=")) height = std::stoi(line.substr(7));
        }
        return {width, height};
    }
    // Real pointer motion and clicks, at window coordinates.
    void move_to(int x, int y) const {
        x_.xdotool({"mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
    }
    void click_at(int x, int y) const {
        move_to(x, y);
        std::this_thread::sleep_for(300ms);  // a few ticks at the new place first
        x_.xdotool({"click", "1"});
    }
    void type(const std::string& text) const { x_.xdotool({"type", "--delay", "100", text}); }
    void key(const std::string& name) const { x_.xdotool({"key", name}); }

private:
    const XServer& x_;
    mutable std::string id_;
};

// A window's picture as the X server holds it, 0xRRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }

    // The smallest rectangle holding every pixel that is not black.
    struct Box {
        int left, top, right, bottom;
    };
    Box lit_box() const {
        Box b{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != 0) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    // Written for a person to look at.
    void write_png(const std::filesystem::path& path) const {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t p : rgb) {
            bytes.push_back(static_cast<std::uint8_t>(p >> 16));
            bytes.push_back(static_cast<std::uint8_t>(p >> 8));
            bytes.push_back(static_cast<std::uint8_t>(p));
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = PNG_FORMAT_RGB;
        png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr);
    }
};

#ifdef VX_HAVE_X11
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

Picture capture(const XServer& x, const std::string& window_id) {
    Picture picture;
    XSetErrorHandler(ignore_x_error);
    Display* display = XOpenDisplay(x.display().c_str());
    if (!display) return picture;
    const Window window = std::stoul(window_id);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.rgb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    picture.rgb[static_cast<std::size_t>(y * picture.width + x)] =
                        static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return picture;
}
#endif

// Where the pictures of the window go, for a person to look at.
std::filesystem::path picture_folder() {
    const std::filesystem::path folder = std::filesystem::path(VX_GAME_DIR).parent_path() / "window-pictures";
    std::filesystem::create_directories(folder);
    return folder;
}

// With the leak check of a sanitizer build on and the project's suppressions
// of the system libraries: a session's status is the game's own.
std::vector<std::string> game_environment(const XServer& x) {
    return {"DISPLAY=" + x.display(),
            "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=detect_leaks=1",
            std::string("LSAN_OPTIONS=suppressions=") + VX_TEST_DIR + "/lsan.supp",
            "XDG_CONFIG_HOME=" + x.config_home()};
}

bool xvfb_tools_missing() { return !installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"); }

// From the command center to a mission and back, as a player does it: a
// callsign typed, BEGIN and LAUNCH clicked, the mission left with Escape and
// Y. The window starts at the largest multiple of 640 x 480 that fits the
// desktop and keeps its size through every hand-over; the pictures show 4:3
// with bars when the window is wider.
TEST(WindowUnderXvfb, APlayerTypesClicksAndLaunchesAMission) {
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    GameFolder folder;
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    ChildProcess game("VT_M", {"--seed", "1"}, game_environment(x));
    GameWindow window(x);
    ASSERT_TRUE(window.found()) << "no game window";
    ASSERT_TRUE(window.wait_for_program("VT_M"));
    EXPECT_EQ(window.size(), std::make_pair(1280, 960));
    // Keyboard focus follows the pointer on a server without a window manager.
    window.move_to(640, 480);
    std::this_thread::sleep_for(500ms);

    // A fresh game folder opens the callsign entry.
    window.type("ace");
    window.key("Return");
    // The active pilot first, then the pilot's records.
    ASSERT_TRUE(wait_for([&] { return folder.exists("ACE.AVE"); })) << folder.read("PILOT.DAT");
    EXPECT_EQ(folder.read("PILOT.DAT"), "ACE   \r\n");
    EXPECT_TRUE(folder.exists("ACE.PLT"));
    std::this_thread::sleep_for(1s);  // the menu is drawn

#ifdef VX_HAVE_X11
    const Picture menu = capture(x, window.id());
    menu.write_png(picture_folder() / "menu.png");
    ASSERT_EQ(menu.width, 1280);
    const Picture::Box full = menu.lit_box();
    EXPECT_EQ(full.left, 0);  // the title frame reaches every edge of the surface
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, 1279);
    EXPECT_EQ(full.bottom, 959);
#endif

    // Wider: the picture stays 4:3, with bars beside it.
    x.xdotool({"windowmove", window.id(), "0", "0"});
    x.xdotool({"windowsize", window.id(), "1600", "960"});
    ASSERT_TRUE(wait_for([&] { return window.size() == std::make_pair(1600, 960); }));
    std::this_thread::sleep_for(500ms);
#ifdef VX_HAVE_X11
    const Picture wide = capture(x, window.id());
    wide.write_png(picture_folder() / "menu-wide.png");
    const Picture::Box barred = wide.lit_box();
    EXPECT_EQ(barred.left, 160);
    EXPECT_EQ(barred.right, 1439);
    EXPECT_EQ(barred.top, 0);
    EXPECT_EQ(barred.bottom, 959);
#endif

    // BEGIN, top right: surface (250, 5) is driver x 500 of the 640-wide
    // plane and row 5 of 200.
    window.click_at(160 + 1000, 26);
    ASSERT_TRUE(window.wait_for_program("VX_M")) << window.name();
    std::this_thread::sleep_for(1s);
#ifdef VX_HAVE_X11
    capture(x, window.id()).write_png(picture_folder() / "mission-prep.png");
#endif

    // LAUNCH, bottom left: pixel (50, 193) of the picture, under the hand.
    window.click_at(160 + 4 * 50, 928);
    ASSERT_TRUE(window.wait_for_program("ZEK2")) << window.name();
    const std::string mission = folder.read("MISSION.DAT");
    EXPECT_NE(mission.find("REGULAR"), std::string::npos) << mission;
    EXPECT_EQ(window.size(), std::make_pair(1600, 960));
    std::this_thread::sleep_for(1500ms);
#ifdef VX_HAVE_X11
    const Picture combat = capture(x, window.id());
    combat.write_png(picture_folder() / "combat.png");
    const Picture::Box view = combat.lit_box();
    EXPECT_GE(view.left, 160);
    EXPECT_LE(view.right, 1439);
    EXPECT_GT(view.right - view.left, 1200);  // stars all over the view
    EXPECT_GT(view.bottom - view.top, 900);
#endif

    // F12 in flight, then Escape and Y leave the mission.
    window.key("F12");
    ASSERT_TRUE(wait_for([&] { return folder.exists("shot-0001.png"); }));
    window.key("Escape");
    std::this_thread::sleep_for(500ms);
    window.key("y");
    ASSERT_TRUE(window.wait_for_program("VX_M")) << window.name();
    EXPECT_FALSE(folder.exists("MISSION.DAT"));

    game.signal(SIGTERM);  // SDL turns it into a quit event, as closing the window does
    const RunResult end = game.finish();
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(end.out, "Screenshot shot-0001.png\n");
    EXPECT_EQ(folder.read("PILOT.DAT"), "ACE   \r\n");
}

// The window's size and place chosen in one run are those of the next, kept
// in the host settings file; --window-scale overrides them for its run.
TEST(WindowUnderXvfb, TheWindowSizeOfOneRunIsTheSizeOfTheNext) {
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    GameFolder folder;
    const std::string config = (folder.path() / "vx.ini").string();
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    const auto run = [&](const std::vector<std::string>& args, const std::function<void(const GameWindow&)>& act) {
        std::vector<std::string> all = {"--config", config};
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess game("VT_M", all, game_environment(x));
        GameWindow window(x);
        EXPECT_TRUE(window.found() && window.wait_for_program("VT_M"));
        act(window);
        game.signal(SIGTERM);
        const RunResult end = game.finish();
        EXPECT_EQ(end.status, 0) << end.err;
    };
    run({}, [&](const GameWindow& window) {
        // The class the desktop entry names, and the game's icon.
        if (installed("/usr/bin/xprop")) {
            const std::string properties = x.run("/usr/bin/xprop", {"-id", window.id(), "WM_CLASS", "_NET_WM_ICON"});
            EXPECT_NE(properties.find("WM_CLASS(STRING) = \"vx\", \"vx\""), std::string::npos) << properties;
            EXPECT_NE(properties.find("Icon (64 x 64)"), std::string::npos) << properties.substr(0, 200);
        }
        EXPECT_EQ(window.size(), std::make_pair(1280, 960));  // the largest scale that fits
        x.xdotool({"windowsize", window.id(), "1000", "750"});
        EXPECT_TRUE(wait_for([&] { return window.size() == std::make_pair(1000, 750); }));
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_NE(folder.read("vx.ini").find("\nwindow-width = 1000\nwindow-height = 750\n"), std::string::npos)
        << folder.read("vx.ini");
    run({}, [&](const GameWindow& window) { EXPECT_EQ(window.size(), std::make_pair(1000, 750)); });
    run({"--window-scale", "1"}, [&](const GameWindow& window) { EXPECT_EQ(window.size(), std::make_pair(640, 480)); });
}

// Under a window manager, Alt+Tab away from combat and back leaves the mouse
// captured: moving it steers at once, without a click to take it back. The
// session's recording shows where the virtual pointer went.
TEST(WindowUnderXvfb, AfterAltTabAwayAndBackTheCombatMouseSteersAtOnce) {
    if (xvfb_tools_missing() || !installed("/usr/bin/openbox") || !installed("/usr/bin/xmessage"))
        GTEST_SKIP() << "Xvfb, xdotool, openbox or xmessage is not installed";
    GameFolder folder;
    folder.write("MISSION.DAT", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 1 \r\nREGULAR\r\n");
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    ChildProcess window_manager("/usr/bin/openbox", {}, {"DISPLAY=" + x.display()});
    ChildProcess other("/usr/bin/xmessage", {"-geometry", "300x100+0+0", "another window"}, {"DISPLAY=" + x.display()});
    std::this_thread::sleep_for(1s);
    const std::string recording = (folder.path() / "session.txt").string();
    ChildProcess game("ZEK2", {"--record", recording}, game_environment(x));
    GameWindow window(x);
    ASSERT_TRUE(window.found() && window.wait_for_program("ZEK2"));
    const auto active = [&] { return first_line(x.xdotool({"getactivewindow"})); };
    x.xdotool({"windowactivate", "--sync", window.id()});
    ASSERT_TRUE(wait_for([&] { return active() == window.id(); }));
    std::this_thread::sleep_for(500ms);
    x.xdotool({"key", "alt+Tab"});
    ASSERT_TRUE(wait_for([&] { return active() != window.id(); })) << "Alt+Tab did not leave the game";
    std::this_thread::sleep_for(500ms);
    x.xdotool({"key", "alt+Tab"});
    ASSERT_TRUE(wait_for([&] { return active() == window.id(); })) << "Alt+Tab did not come back";
    std::this_thread::sleep_for(500ms);
    x.xdotool({"mousemove_relative", "--", "0", "40"});
    std::this_thread::sleep_for(500ms);
    game.signal(SIGTERM);
    EXPECT_EQ(game.finish().status, 0);
    other.signal(SIGTERM);
    window_manager.signal(SIGTERM);
    // The virtual pointer starts at the centre; only the last move went down.
    EXPECT_NE(folder.read("session.txt").find("\npointer 320 280\n"), std::string::npos) << folder.read("session.txt");
}

// The pixels that differ between two pictures of the same size.
std::vector<std::pair<int, int>> differing(const Picture& a, const Picture& b) {
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) points.emplace_back(x, y);
    return points;
}

// In mission preparation the pointer ship's nose is drawn under the system
// pointer across the whole window: at 10 %, 50 % and 90 % of its width. The
// ship at one place is what differs from both pictures with it elsewhere.
TEST(WindowUnderXvfb, TheMissionPreparationPointerShipFollowsTheHand) {
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
#ifndef VX_HAVE_X11
    GTEST_SKIP() << "the window's picture cannot be read without Xlib";
#else
    GameFolder folder;
    folder.write("PILOT.DAT", "ACE   \r\n");
    folder.write("ACE.PLT", "0\r\n");
    folder.write("ACE.AVE", "0\r\n");
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    ChildProcess game("VX_M", {"--seed", "1"}, game_environment(x));
    GameWindow window(x);
    ASSERT_TRUE(window.found()) << "no game window";
    ASSERT_TRUE(window.wait_for_program("VX_M"));
    const auto [width, height] = window.size();
    ASSERT_EQ(width, 1280);  // 320 x 200 at four window pixels a column, 4.8 a row
    // Row 145 of 200: clear of the buttons' hover marks, and far enough below
    // the middle that the ship's second line lies a row below its nose.
    const int y = 698;
    const int xs[3] = {width / 10, width / 2, width * 9 / 10};
    Picture pictures[3];
    for (int i = 0; i < 3; ++i) {
        window.move_to(xs[i], y);
        std::this_thread::sleep_for(500ms);
        pictures[i] = capture(x, window.id());
        pictures[i].write_png(picture_folder() / ("pointer-ship-" + std::to_string(i) + ".png"));
    }
    for (int i = 0; i < 3; ++i) {
        const Picture& here = pictures[i];
        int top = here.height, left = here.width, right = -1;
        for (const auto& [px, py] : differing(here, pictures[(i + 1) % 3])) {
            if (here.at(px, py) == pictures[(i + 2) % 3].at(px, py)) continue;
            if (py < top) {
                top = py;
                left = right = px;
            } else if (py == top) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
        }
        ASSERT_LT(top, here.height) << "no pointer ship at " << xs[i];
        // The nose, five pixels of the mode wide, centred on the pointer.
        EXPECT_NEAR((left + right) / 2, xs[i], 8) << xs[i];
        EXPECT_NEAR(top, y, 8) << xs[i];
    }
    game.signal(SIGTERM);
    EXPECT_EQ(game.finish().status, 0);
#endif
}

// The font SDL's system box asks the X server for; a server without it and
// a machine without zenity have no box to show.
constexpr const char* box_font = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

bool box_font_served(const XServer& x) {
    return installed("/usr/bin/xlsfonts") && !x.run("/usr/bin/xlsfonts", {"-fn", box_font}).empty();
}

// The id of the top-level window of that name, empty when there is none.
std::string window_named(const XServer& x, const std::string& name) {
    std::istringstream info(x.run("/usr/bin/xwininfo", {"-name", name}));
    std::string word;
    while (info >> word && !word.starts_with("0x")) {}
    return word.starts_with("0x") ? word : std::string();
}

// A fatal error is shown in the system's message box and on standard error,
// and the game ends with status 1: a damaged file or another copy of the
// game running in the same folder, the box answered; and a signal while the
// box is up (the box goes with the game).
TEST(WindowUnderXvfb, AFatalErrorShowsAMessageBoxAndEndsWithStatus1) {
    if (xvfb_tools_missing() || !installed("/usr/bin/xwininfo")) GTEST_SKIP() << "Xvfb, xdotool or xwininfo is missing";
    const struct {
        bool other_copy, answered;
        const char* named;
    } cases[] = {
        {false, true, "VX.CFG"}, {false, false, "VX.CFG"}, {true, true, "The game is already running in this folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named + std::string(c.answered ? ", answered" : ", SIGTERM"));
        GameFolder folder;
        std::optional<ChildProcess> first;
        if (c.other_copy) {
            first.emplace("VT_M", std::vector<std::string>{"--headless", "--script", "-"});
            ASSERT_EQ(first->read_line(), "started VT_M");
        } else {
            folder.remove("VX.CFG");
        }
        XServer x(1024, 768);
        ASSERT_TRUE(x.started());
        if (!box_font_served(x) && !installed("/usr/bin/zenity"))
            GTEST_SKIP() << "no box helper: neither the X core fonts (xfonts-base) nor zenity is installed";
        ChildProcess game("VT_M", {}, game_environment(x));
        std::string box;
        const bool shown = wait_for([&] { return !(box = window_named(x, "VX cannot go on")).empty(); });
        EXPECT_TRUE(shown) << "no message box";
        if (c.answered && shown) x.xdotool({"key", "--window", box, "Return"});
        else game.signal(SIGTERM);
        const RunResult end = game.finish({}, 30s);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.err.find(c.named), std::string::npos) << end.err;
        EXPECT_TRUE(wait_for([&] { return window_named(x, "VX cannot go on").empty(); }, 5s));
        if (first) {
            EXPECT_EQ(first->finish("quit\n").status, 0);
        }
    }
}

// Without a box helper (no zenity, a server with no fonts but its built-in
// one) the message is drawn in the game's window, which waits: for a key,
// or for a signal to end it.
TEST(WindowUnderXvfb, AFatalErrorWithoutABoxIsShownInTheGameWindowUntilAKeyOrASignal) {
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "key" : "SIGTERM");
        GameFolder folder;
        folder.remove("VX.CFG");
        XServer x(1024, 768, {"-fp", "built-ins"});
        ASSERT_TRUE(x.started());
        std::vector<std::string> environment = game_environment(x);
        environment.push_back("PATH=" + folder.path().string());  // finds no zenity
        ChildProcess game("VT_M", {}, environment);
        GameWindow window(x);
        ASSERT_TRUE(window.found()) << "no game window";
#ifdef VX_HAVE_X11
        Picture shown;
        ASSERT_TRUE(wait_for([&] {
            shown = capture(x, window.id());
            return shown.width > 0 && shown.lit_box().right >= 0;
        })) << "the window stays black";
        shown.write_png(picture_folder() / "fatal-error.png");
        // The text starts at column 5 of the 640 x 480 picture, shown 1:1.
        EXPECT_EQ(shown.width, 640);
        EXPECT_GE(shown.lit_box().left, 32);
#endif
        std::this_thread::sleep_for(1s);
        int status = 0;
        ASSERT_EQ(waitpid(game.pid(), &status, WNOHANG), 0) << "the game did not wait";
        const auto asked = std::chrono::steady_clock::now();
        if (by_key) {
            window.move_to(320, 240);  // keyboard focus follows the pointer
            std::this_thread::sleep_for(300ms);
            window.key("space");
        } else {
            game.signal(SIGTERM);
        }
        const RunResult end = game.finish({}, 10s);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.err.find("File not found: VX.CFG"), std::string::npos) << end.err;
        if (!by_key) {
            EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
        }
    }
}

}  // namespace
}  // namespace vx
