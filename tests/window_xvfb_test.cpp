// The built game in a real window under a virtual X server, played with
// real X input events (xdotool): the files it writes, and pictures of the
// window read back from the server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "host_window.h"
#include "programs.h"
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
using test::wait_until;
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
        return ChildProcess(client, args, {"DISPLAY=" + display()}).finish({}, test::wait_deadline).out;
    }
    std::string xdotool(const std::vector<std::string>& args) const { return run("/usr/bin/xdotool", args); }

private:
    test::XvfbServer server_;
    test::ScratchFolder config_{"vx-config"};
};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The frame-hash file a game writes as it runs (--frame-hashes): the frame
// boundaries it has passed, and so what it has seen of the input sent.
class FrameLog {
public:
    explicit FrameLog(const GameFolder& folder) : path_((folder.path() / "window.hashes").string()) {}
    // The game's options that write it.
    std::vector<std::string> options() const { return {"--frame-hashes", path_}; }
    std::size_t count() const { return test::lines_of(test::read_file(path_)).size(); }
    // Until the game has passed `boundaries` more boundaries than now.
    bool advance(std::size_t boundaries) const {
        const std::size_t start = count();
        return wait_until([&] { return count() >= start + boundaries; });
    }
    // Until no boundary has been passed for `span`: a game held without
    // the focus.
    bool stopped(std::chrono::milliseconds span) const {
        std::size_t last = count();
        auto since = std::chrono::steady_clock::now();
        return wait_until([&] {
            const std::size_t now = count();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= span;
        });
    }

private:
    std::string path_;
};

// The game's window on the server: found by its class and its title (SDL
// may give a hidden helper window the same class), titled after the
// running program's screen.
class GameWindow {
public:
    explicit GameWindow(const XServer& x) : x_(x) {
        wait_until([&] {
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
        return wait_until([&] {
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
    // A click once the game has seen the pointer at its place for a few
    // boundaries.
    bool click_at(int x, int y, const FrameLog& frames) const {
        move_to(x, y);
        if (!frames.advance(3)) return false;
        x_.xdotool({"click", "1"});
        return true;
    }
    // The keyboard's focus on the window, as the server has it: keys typed
    // after this reach the game.
    bool focus() const {
        x_.xdotool({"windowfocus", "--sync", id_});
        return wait_until([&] { return first_line(x_.xdotool({"getwindowfocus"})) == id_; });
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

// The share of lit pixels in a box of the game's surface (left, top
// inclusive, right, bottom exclusive) as the window shows it: the window
// pixel under the middle of each surface pixel, the picture filling the
// window.
double lit_share(const Picture& picture, int surface_width, int surface_height, int left, int top, int right,
                 int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const int wx = static_cast<int>((x + 0.5) * picture.width / surface_width);
            const int wy = static_cast<int>((y + 0.5) * picture.height / surface_height);
            if (picture.at(wx, wy) != 0) ++lit;
        }
    return static_cast<double>(lit) / ((right - left) * (bottom - top));
}

// The part of a picture from (left, top), width by height.
Picture part_of(const Picture& picture, int left, int top, int width, int height) {
    Picture part;
    part.width = width;
    part.height = height;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) part.rgb.push_back(picture.at(x, y));
    return part;
}

// The combat exit dialog over the dimmed view: "EXIT  Y/N?" and the sides of
// its box, in a picture of the 640 x 480 view.
bool shows_exit_dialog(const Picture& p) {
    return lit_share(p, 640, 480, 264, 192, 344, 208) > 0.1 && lit_share(p, 640, 480, 212, 180, 220, 220) > 0.9 &&
           lit_share(p, 640, 480, 421, 180, 429, 220) > 0.9;
}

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
// of the system libraries: a session's status is the game's own. The
// sanitizer's allocator is not safe across a fork while another thread
// allocates, and SDL shows its message box from a forked child, so the
// software OpenGL that SDL tries at the start keeps no threads of its own
// (it is not what presents the picture here).
std::vector<std::string> game_environment(const XServer& x) {
    return {"DISPLAY=" + x.display(),
            "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=detect_leaks=1",
            std::string("LSAN_OPTIONS=suppressions=") + VX_TEST_DIR + "/lsan.supp",
            "XDG_CONFIG_HOME=" + x.config_home(),
            "LP_NUM_THREADS=0",
            "MESA_SHADER_CACHE_DISABLE=true"};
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
    const FrameLog frames(folder);
    std::vector<std::string> args = {"--seed", "1"};
    for (const std::string& option : frames.options()) args.push_back(option);
    ChildProcess game("VT_M", args, game_environment(x));
    GameWindow window(x);
    ASSERT_TRUE(window.found()) << "no game window";
    ASSERT_TRUE(window.wait_for_program("VT_M"));
    EXPECT_EQ(window.size(), std::make_pair(1280, 960));
    ASSERT_TRUE(window.focus()) << "the window did not get the keyboard's focus";

    // A fresh game folder opens the callsign entry.
    window.type("ace");
    window.key("Return");
    // The pilot's records first, then the active pilot: the pilot is named
    // only once the records exist.
    ASSERT_TRUE(wait_until([&] { return folder.read("PILOT.DAT") == "ACE   \r\n"; }))
        << "the callsign typed did not arrive: " << folder.read("PILOT.DAT");
    EXPECT_TRUE(folder.exists("ACE.PLT"));
    EXPECT_TRUE(folder.exists("ACE.AVE"));

#ifdef VX_HAVE_X11
    // Waits until the window's picture lights exactly `box`; keeps the
    // picture for a person to look at.
    const auto wait_for_lit = [&](const std::string& name, Picture::Box box) {
        Picture seen;
        const bool shown = wait_until([&] {
            seen = capture(x, window.id());
            const Picture::Box lit = seen.lit_box();
            return lit.left == box.left && lit.top == box.top && lit.right == box.right && lit.bottom == box.bottom;
        });
        seen.write_png(picture_folder() / (name + ".png"));
        return shown;
    };
    // The menu: the title frame reaches every edge of the surface.
    EXPECT_TRUE(wait_for_lit("menu", {0, 0, 1279, 959})) << "the menu does not fill the window";
#endif

    // Wider: the picture stays 4:3, with bars beside it.
    x.xdotool({"windowmove", window.id(), "0", "0"});
    x.xdotool({"windowsize", window.id(), "1600", "960"});
    ASSERT_TRUE(wait_until([&] { return window.size() == std::make_pair(1600, 960); })) << "the window kept its size";
#ifdef VX_HAVE_X11
    EXPECT_TRUE(wait_for_lit("menu-wide", {160, 0, 1439, 959})) << "the wide window shows no bars";
#endif

    // BEGIN, top right: surface (250, 5) is driver x 500 of the 640-wide
    // plane and row 5 of 200.
    ASSERT_TRUE(window.click_at(160 + 1000, 26, frames));
    ASSERT_TRUE(window.wait_for_program("VX_M")) << window.name();
    ASSERT_TRUE(frames.advance(10));
#ifdef VX_HAVE_X11
    capture(x, window.id()).write_png(picture_folder() / "mission-prep.png");
#endif

    // LAUNCH, bottom left: pixel (50, 193) of the picture, under the hand.
    ASSERT_TRUE(window.click_at(160 + 4 * 50, 928, frames));
    ASSERT_TRUE(window.wait_for_program("ZEK2")) << window.name();
    const std::string mission = folder.read("MISSION.DAT");
    EXPECT_NE(mission.find("REGULAR"), std::string::npos) << mission;
    EXPECT_EQ(window.size(), std::make_pair(1600, 960));
#ifdef VX_HAVE_X11
    // Stars all over the view, inside the bars.
    Picture combat;
    EXPECT_TRUE(wait_until([&] {
        combat = capture(x, window.id());
        const Picture::Box view = combat.lit_box();
        return view.left >= 160 && view.right <= 1439 && view.right - view.left > 1200 && view.bottom - view.top > 900;
    })) << "no stars across the view";
    combat.write_png(picture_folder() / "combat.png");
#endif

    // F12 in flight, then Escape and Y leave the mission: Y once the exit
    // dialog stands.
    window.key("F12");
    ASSERT_TRUE(wait_until([&] { return folder.exists("shot-0001.png"); })) << "F12 wrote no screenshot";
    window.key("Escape");
#ifdef VX_HAVE_X11
    ASSERT_TRUE(wait_until([&] {
        const Picture p = capture(x, window.id());
        return p.width == 1600 && p.height == 960 && shows_exit_dialog(part_of(p, 160, 0, 1280, 960));
    })) << "Escape showed no exit dialog";
#else
    ASSERT_TRUE(frames.advance(10));
#endif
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
    const FrameLog frames(folder);
    const auto run = [&](const std::vector<std::string>& args, const std::function<void(const GameWindow&)>& act) {
        std::vector<std::string> all = {"--config", config};
        all.insert(all.end(), args.begin(), args.end());
        for (const std::string& option : frames.options()) all.push_back(option);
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
        EXPECT_TRUE(wait_until([&] { return window.size() == std::make_pair(1000, 750); })) << "no new size";
        // The game has taken the new size in.
        EXPECT_TRUE(frames.advance(3));
    });
    EXPECT_NE(folder.read("vx.ini").find("\nwindow-width = 1000\nwindow-height = 750\n"), std::string::npos)
        << folder.read("vx.ini");
    run({}, [&](const GameWindow& window) { EXPECT_EQ(window.size(), std::make_pair(1000, 750)); });
    run({"--window-scale", "1"}, [&](const GameWindow& window) { EXPECT_EQ(window.size(), std::make_pair(640, 480)); });
}

// Whether the window manager on `x` lists the window `id` among its clients.
bool managed(const XServer& x, const std::string& id) {
    std::ostringstream hex;
    hex << "0x" << std::hex << std::stoul(id);
    return x.run("/usr/bin/xprop", {"-root", "_NET_CLIENT_LIST"}).find(hex.str()) != std::string::npos;
}

// Starts openbox on `x` and waits until it manages the screen: another
// window, mapped before it starts (kept in `other`), is listed among its
// clients. A manager takes over the windows already there when it starts;
// one mapped while it takes the screen over can be lost between the two
// (SDL then waits for it for good).
bool start_window_manager(const XServer& x, std::optional<ChildProcess>& window_manager,
                          std::optional<ChildProcess>& other) {
    other.emplace("/usr/bin/xmessage", std::vector<std::string>{"-geometry", "300x100+0+0", "another window"},
                  std::vector<std::string>{"DISPLAY=" + x.display()});
    std::string id;
    if (!wait_until([&] {
            id = first_line(x.xdotool({"search", "--onlyvisible", "--class", "Xmessage"}));
            return !id.empty();
        }))
        return false;
    window_manager.emplace("/usr/bin/openbox", std::vector<std::string>{},
                           std::vector<std::string>{"DISPLAY=" + x.display()});
    return wait_until([&] { return managed(x, id); });
}

// The window's place on the server: the client area's top-left corner.
std::pair<int, int> client_origin(const XServer& x, const std::string& id) {
    std::istringstream info(x.run("/usr/bin/xwininfo", {"-id", id}));
    int left = -1, top = -1;
    for (std::string line; std::getline(info, line);) {
        if (line.find("Absolute upper-left X:") != std::string::npos) left = std::stoi(line.substr(line.find(':') + 1));
        if (line.find("Absolute upper-left Y:") != std::string::npos) top = std::stoi(line.substr(line.find(':') + 1));
    }
    return {left, top};
}

// Five starts in a row open the window where the last one ended, under a
// window manager that frames it and under none; a saved size and place that
// no screen shows open on the screen.
TEST(WindowUnderXvfb, TheWindowOpensWhereTheLastStartLeftIt) {
    if (xvfb_tools_missing() || !installed("/usr/bin/openbox") || !installed("/usr/bin/xprop") ||
        !installed("/usr/bin/xwininfo") || !installed("/usr/bin/xmessage"))
        GTEST_SKIP() << "Xvfb, xdotool, openbox, xprop, xwininfo or xmessage is not installed";
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "openbox" : "no window manager");
        GameFolder folder;
        XServer x(1280, 1024);
        ASSERT_TRUE(x.started());
        std::optional<ChildProcess> window_manager, other;
        if (framed) {
            ASSERT_TRUE(start_window_manager(x, window_manager, other)) << "openbox takes no window";
        }
        // Framed: once openbox has put its frame around the window.
        const auto settled = [&](const std::string& id) {
            return !framed ||
                   x.run("/usr/bin/xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).find(" = ") != std::string::npos;
        };
        // A start until `done` holds for the window; its client area's origin.
        const auto start = [&](const std::function<bool(std::pair<int, int>, std::pair<int, int>)>& done) {
            ChildProcess game("VT_M", {}, game_environment(x));
            GameWindow window(x);
            std::pair<int, int> origin{-1, -1}, size{0, 0};
            const bool seen = window.found() && wait_until([&] {
                                  if (!settled(window.id())) return false;
                                  origin = client_origin(x, window.id());
                                  size = window.size();
                                  return done(origin, size);
                              });
            game.signal(SIGTERM);  // a quit event: the game ends and saves its place
            const RunResult end = game.finish();
            EXPECT_EQ(end.status, 0) << end.err;
            return seen ? origin : std::pair{-1, -1};
        };
        std::vector<std::pair<int, int>> origins;
        for (int n = 0; n < 5; ++n) origins.push_back(start([](auto, auto) { return true; }));
        ASSERT_GE(origins.front().first, 0) << "no window";
        for (const auto& origin : origins)
            EXPECT_EQ(origin, origins.front()) << "start " << &origin - origins.data() + 1 << " moved the window";

        const std::filesystem::path settings = std::filesystem::path(x.config_home()) / "vx" / "vx.ini";
        std::ofstream(settings) << "window-width = 32767\nwindow-height = 32767\nwindow-x = 9000\nwindow-y = -9000\n";
        const auto on_screen = [](std::pair<int, int> origin, std::pair<int, int> size) {
            return origin.first >= 0 && origin.second >= 0 && origin.first + size.first <= 1280 &&
                   origin.second + size.second <= 1024;
        };
        EXPECT_NE(start(on_screen), std::pair(-1, -1)) << "the window does not show whole";
        if (window_manager) window_manager->signal(SIGTERM);
    }
}

#ifdef VX_HAVE_X11
// Pause holds the game at its boundary with "PAUSED" in a box over the
// picture, until Pause again; Page Down says the volume it set the same way
// for a moment. The session's recording replays to the same frames as if
// there had been neither.
TEST(WindowUnderXvfb, PauseHoldsTheGameUnderItsCueAndTheRecordingReplaysTheSame) {
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    GameFolder folder;
    XServer x(1024, 768);
    ASSERT_TRUE(x.started());
    const FrameLog frames(folder);
    const std::string recording = (folder.path() / "session.txt").string();
    std::vector<std::string> args = {"--record", recording, "--window-scale", "1"};
    for (const std::string& option : frames.options()) args.push_back(option);
    ChildProcess game("VT_M", args, game_environment(x));
    GameWindow window(x);
    ASSERT_TRUE(window.found() && window.wait_for_program("VT_M"));
    ASSERT_TRUE(window.focus()) << "the window did not get the keyboard's focus";
    ASSERT_TRUE(frames.advance(3)) << "the game does not run";
    // The cue's top border: surface row 91 from x 131 to 188 of the 320 x 200
    // callsign entry, black there without it (640 x 480: x 2, y 2.4).
    const auto border_lit = [&] {
        const Picture seen = capture(x, window.id());
        int lit = 0;
        for (int wx = 264; wx < 376 && seen.width == 640; ++wx) lit += seen.at(wx, 219) != 0 ? 1 : 0;
        return lit;
    };
    EXPECT_LT(border_lit(), 10) << "the picture has the cue's place lit before the pause";
    window.key("Pause");
    ASSERT_TRUE(wait_until([&] { return border_lit() > 100; })) << "no cue over the picture";
    capture(x, window.id()).write_png(picture_folder() / "paused.png");
    EXPECT_TRUE(frames.stopped(500ms)) << "the paused game went on";
    const std::size_t held_at = frames.count();
    window.type("x");  // not kept for the game
    window.key("Pause");
    ASSERT_TRUE(frames.advance(3)) << "the game did not go on";
    EXPECT_GT(frames.count(), held_at);
    EXPECT_TRUE(wait_until([&] { return border_lit() < 10; })) << "the cue stays";
    // F11: the help, which holds the game too, until F11 again. Its box's
    // border crosses surface row 43 in one colour, where the screen has
    // many.
    const auto help_shown = [&] {
        const Picture seen = capture(x, window.id());
        if (seen.width != 640) return false;
        for (int wx = 40; wx < 600; ++wx)
            if (seen.at(wx, 104) != seen.at(40, 104)) return false;
        return true;
    };
    EXPECT_FALSE(help_shown());
    window.key("F11");
    EXPECT_TRUE(wait_until(help_shown)) << "no help over the picture";
    capture(x, window.id()).write_png(picture_folder() / "help.png");
    EXPECT_TRUE(frames.stopped(500ms)) << "the game went on under the help";
    window.key("F11");
    EXPECT_TRUE(frames.advance(3)) << "the game did not go on after the help";
    // Page Down: the volume goes down a step, and a note says so for a while.
    window.key("Page_Down");
    EXPECT_TRUE(wait_until([&] { return border_lit() > 100; })) << "no note of the volume";
    capture(x, window.id()).write_png(picture_folder() / "volume.png");
    EXPECT_TRUE(wait_until([&] { return border_lit() < 10; })) << "the note stays";
    game.signal(SIGTERM);
    EXPECT_EQ(game.finish().status, 0);
    EXPECT_EQ(folder.read("session.txt").find("key x"), std::string::npos)
        << "a key typed in the pause reached the game";
    const test::HeadlessReplay replayed = test::replay_in_fresh_folder(folder.read("session.txt"));
    EXPECT_EQ(replayed.run.status, 0) << replayed.run.err;
    EXPECT_EQ(replayed.frame_hashes, folder.read("window.hashes"));
}
#endif

// Under a window manager, Alt+Tab away from combat and back leaves the mouse
// captured: moving it steers at once, without a click to take it back. The
// session's recording shows where the virtual pointer went.
TEST(WindowUnderXvfb, AfterAltTabAwayAndBackTheCombatMouseSteersAtOnce) {
    if (xvfb_tools_missing() || !installed("/usr/bin/openbox") || !installed("/usr/bin/xmessage") ||
        !installed("/usr/bin/xprop"))
        GTEST_SKIP() << "Xvfb, xdotool, openbox, xmessage or xprop is not installed";
    GameFolder folder;
    folder.write("MISSION.DAT", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 1 \r\nREGULAR\r\n");
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    std::optional<ChildProcess> window_manager, other;
    ASSERT_TRUE(start_window_manager(x, window_manager, other)) << "openbox did not take the other window over";
    const std::string recording = (folder.path() / "session.txt").string();
    const FrameLog frames(folder);
    std::vector<std::string> args = {"--record", recording};
    for (const std::string& option : frames.options()) args.push_back(option);
    ChildProcess game("ZEK2", args, game_environment(x));
    GameWindow window(x);
    ASSERT_TRUE(window.found() && window.wait_for_program("ZEK2"));
    ASSERT_TRUE(wait_until([&] { return managed(x, window.id()); })) << "openbox did not take the game's window";
    const auto active = [&] { return first_line(x.xdotool({"getactivewindow"})); };
    x.xdotool({"windowactivate", "--sync", window.id()});
    ASSERT_TRUE(wait_until([&] { return active() == window.id(); }));
    ASSERT_TRUE(frames.advance(5)) << "the game does not run";
    // Alt+Tab until the window manager has switched: it takes the keys only
    // when it can grab the keyboard and pointer, which a busy moment can
    // keep it from.
    const auto alt_tab_until = [&](const std::function<bool()>& switched) {
        for (int press = 0; press < 5; ++press) {
            x.xdotool({"key", "alt+Tab"});
            if (wait_until(switched, 10s)) return true;
        }
        return false;
    };
    ASSERT_TRUE(alt_tab_until([&] { return active() != window.id(); })) << "Alt+Tab did not leave the game";
    // Without the focus the game holds.
    ASSERT_TRUE(frames.stopped(300ms)) << "the game ran on without the focus";
    ASSERT_TRUE(alt_tab_until([&] { return active() == window.id(); })) << "Alt+Tab did not come back";
    ASSERT_TRUE(frames.advance(5)) << "the game did not go on with the focus back";
    x.xdotool({"mousemove_relative", "--", "0", "40"});
    // The virtual pointer starts at the centre; only the last move went down.
    EXPECT_TRUE(wait_until([&] { return folder.read("session.txt").find("\npointer 320 280\n") != std::string::npos; }))
        << folder.read("session.txt");
    game.signal(SIGTERM);
    EXPECT_EQ(game.finish().status, 0);
    other->signal(SIGTERM);
    window_manager->signal(SIGTERM);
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
    const FrameLog frames(folder);
    std::vector<std::string> args = {"--seed", "1"};
    for (const std::string& option : frames.options()) args.push_back(option);
    ChildProcess game("VX_M", args, game_environment(x));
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
        // Drawn and shown at the new place a few boundaries on.
        ASSERT_TRUE(frames.advance(4));
        ASSERT_TRUE(wait_until([&] { return (pictures[i] = capture(x, window.id())).width == width; }));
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
// game running in the same folder (with no window of its own), the box
// answered; and a signal while the
// box is up (the box goes with the game).
TEST(WindowUnderXvfb, AFatalErrorShowsAMessageBoxAndEndsWithStatus1) {
    if (xvfb_tools_missing() || !installed("/usr/bin/xwininfo")) GTEST_SKIP() << "Xvfb, xdotool or xwininfo is missing";
    const struct {
        bool other_copy, answered, framed;
        const char* named;
    } cases[] = {{false, true, false, "VX.CFG"},
                 {false, false, false, "VX.CFG"},
                 {true, true, false, "The game is already running in this folder"},
                 {true, true, true, "The game is already running in this folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named + std::string(c.answered ? ", answered" : ", SIGTERM") + (c.framed ? ", openbox" : ""));
        if (c.framed &&
            (!installed("/usr/bin/openbox") || !installed("/usr/bin/xmessage") || !installed("/usr/bin/xprop")))
            continue;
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
        std::optional<ChildProcess> window_manager, other;
        if (c.framed) {
            ASSERT_TRUE(start_window_manager(x, window_manager, other)) << "openbox takes no window";
        }
        ChildProcess game("VT_M", {}, game_environment(x));
        std::string box;
        const bool shown = wait_until([&] { return !(box = window_named(x, "VX cannot go on")).empty(); });
        EXPECT_TRUE(shown) << "no message box";
        // The folder is locked before a window opens: another copy's message
        // stands alone.
        if (c.other_copy) {
            EXPECT_EQ(window_named(x, "VX"), "") << "the second copy opened a window";
        }
        if (c.answered && shown) {
            x.xdotool({"windowfocus", "--sync", box});
            x.xdotool({"key", "--window", box, "Return"});
        } else {
            game.signal(SIGTERM);
        }
        const RunResult end = game.finish({}, test::wait_deadline);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.err.find(c.named), std::string::npos) << end.err;
        EXPECT_TRUE(wait_until([&] { return window_named(x, "VX cannot go on").empty(); })) << "the box stays";
        if (first) {
            EXPECT_EQ(first->finish("quit\n").status, 0);
        }
        if (window_manager) window_manager->signal(SIGTERM);
    }
}

// Without a box helper (no zenity, a server with no fonts but its built-in
// one) the message is drawn in the game's window, which waits: for a key,
// or for a signal to end it. Another copy in the folder opens a window for
// its message alone.
TEST(WindowUnderXvfb, AFatalErrorWithoutABoxIsShownInTheGameWindowUntilAKeyOrASignal) {
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const struct {
        bool by_key, other_copy;
        const char* named;
    } cases[] = {{true, false, "File not found: VX.CFG"},
                 {false, false, "File not found: VX.CFG"},
                 {true, true, "The game is already running in this folder"}};
    for (const auto& [by_key, other_copy, named] : cases) {
        SCOPED_TRACE(std::string(by_key ? "key, " : "SIGTERM, ") + named);
        GameFolder folder;
        std::optional<ChildProcess> first;
        if (other_copy) {
            first.emplace("VT_M", std::vector<std::string>{"--headless", "--script", "-"});
            ASSERT_EQ(first->read_line(), "started VT_M");
        } else {
            folder.remove("VX.CFG");
        }
        XServer x(1024, 768, {"-fp", "built-ins"});
        ASSERT_TRUE(x.started());
        std::vector<std::string> environment = game_environment(x);
        environment.push_back("PATH=" + folder.path().string());  // finds no zenity
        ChildProcess game("VT_M", {}, environment);
        GameWindow window(x);
        ASSERT_TRUE(window.found()) << "no game window";
#ifdef VX_HAVE_X11
        Picture shown;
        ASSERT_TRUE(wait_until([&] {
            shown = capture(x, window.id());
            return shown.width > 0 && shown.lit_box().right >= 0;
        })) << "the window stays black";
        shown.write_png(picture_folder() / "fatal-error.png");
        // The text starts at column 5 of the 640 x 480 picture, shown 1:1.
        EXPECT_EQ(shown.width, 640);
        EXPECT_GE(shown.lit_box().left, 32);
#endif
        ASSERT_FALSE(wait_until([&] { return game.ended(); }, 1s)) << "the game did not wait";
        if (by_key) {
            ASSERT_TRUE(window.focus()) << "the window did not get the keyboard's focus";
            window.key("space");
        } else {
            game.signal(SIGTERM);
        }
        // Ended by the key or the signal, not by the wait's end.
        const RunResult end = game.finish({}, test::wait_deadline);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.err.find(named), std::string::npos) << end.err;
        if (first) {
            EXPECT_EQ(first->finish("quit\n").status, 0);
        }
    }
}

// Text that the game's thread writes and the test's thread reads as it grows.
class SharedText : public std::streambuf {
public:
    std::string text() {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

protected:
    int overflow(int c) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (c != EOF) text_ += static_cast<char>(c);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

// A virtual game controller of SDL in this process, with SDL's usual mapping
// of its 15 buttons and 6 axes. Each change is held until the game's event
// loop has taken it, as an event watch sees.
class VirtualController {
public:
    VirtualController() {
        SDL_AddEventWatch(&VirtualController::watch, this);
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        if (device_ >= 0) stick_ = SDL_JoystickOpen(device_);
    }
    // The watch goes with the object (after the game's end SDL has none).
    ~VirtualController() { SDL_DelEventWatch(&VirtualController::watch, this); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;
    bool attached() const { return stick_ != nullptr; }
    // A press and its release, each taken by the game.
    bool tap(SDL_GameControllerButton button) { return hold(button, true) && hold(button, false); }
    bool hold(SDL_GameControllerButton button, bool down) {
        std::atomic<int>& seen = (down ? downs_ : ups_)[static_cast<std::size_t>(button)];
        const int before = seen;
        SDL_JoystickSetVirtualButton(stick_, button, down ? SDL_PRESSED : SDL_RELEASED);
        return wait_until([&] { return seen > before; });
    }
    // The left stick, in SDL's axis units.
    void tilt(int x, int y) {
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    }

private:
    static int watch(void* self, SDL_Event* event) {
        auto* pad = static_cast<VirtualController*>(self);
        const auto button = static_cast<std::size_t>(event->cbutton.button);
        if (event->type == SDL_CONTROLLERBUTTONDOWN && button < pad->downs_.size()) ++pad->downs_[button];
        if (event->type == SDL_CONTROLLERBUTTONUP && button < pad->ups_.size()) ++pad->ups_[button];
        return 0;
    }

    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
    std::array<std::atomic<int>, SDL_CONTROLLER_BUTTON_MAX> downs_{}, ups_{};
};

// The pointer on the 640 x 480 plane as the session's recording has it: the
// last move since the running program started, which puts it in the middle.
std::pair<int, int> recorded_pointer(const std::string& script) {
    std::pair<int, int> at{320, 240};
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("expect ")) at = {320, 240};
        if (line.starts_with("pointer ")) std::istringstream(line.substr(8)) >> at.first >> at.second;
    }
    return at;
}

// From a fresh game folder to EXIT with nothing but a game controller: a
// callsign stepped in with the d-pad, the options' ACTIVATE JOYSTICK, BEGIN,
// LAUNCH, flight with the stick, B and A in the exit dialog, MAIN and EXIT,
// the pointer moved by the stick throughout. The game runs in this process
// (the controller is SDL's virtual one) in a real window; every screen is
// checked in the window's picture, and the session's recording replays
// headless to the same frames and files.
TEST(WindowUnderXvfb, TheWholeGameIsPlayedWithAGameController) {
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
#ifndef VX_HAVE_X11
    GTEST_SKIP() << "the window's picture cannot be read without Xlib";
#else
    GameFolder folder;
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    // The X pointer away from the window, so that only the controller moves
    // the game's pointer.
    x.xdotool({"mousemove", "0", "0"});
    const std::vector<std::pair<const char*, std::string>> environment = {{"DISPLAY", x.display()},
                                                                          {"SDL_VIDEODRIVER", "x11"},
                                                                          {"SDL_AUDIODRIVER", "dummy"},
                                                                          {"SDL_RENDER_DRIVER", "software"}};
    std::vector<std::optional<std::string>> saved;
    for (const auto& [name, value] : environment) {
        const char* old = getenv(name);
        saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    SharedText record_text, hash_text;
    std::ostream record(&record_text), hashes(&hash_text);
    WindowOptions options;
    options.seed = 1;
    options.record = &record;
    options.frame_hashes = &hashes;
    options.sound = false;
    options.pause_without_focus = false;
    std::atomic<int> status = -1;
    std::thread game([&] { status = run_window(options, "VT_M", make_program); });
    // The game's thread ends before the test does, whatever fails: as when
    // the window is closed.
    struct Join {
        std::thread& thread;
        ~Join() {
            if (!thread.joinable()) return;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            thread.join();
        }
    } join{game};

    GameWindow window(x);
    ASSERT_TRUE(window.found() && window.wait_for_program("VT_M")) << "no game window";
    ASSERT_EQ(window.size(), std::make_pair(1280, 960));
    const auto boundaries = [&] {
        const std::string lines = hash_text.text();
        return std::count(lines.begin(), lines.end(), '\n');
    };
    const auto picture = [&] { return capture(x, window.id()); };
    // Waits until the window's picture shows what `shows` looks for; keeps it
    // for a person to look at.
    const auto wait_for_picture = [&](const std::string& name, const std::function<bool(const Picture&)>& shows) {
        Picture seen;
        const bool shown = wait_until([&] { return shows(seen = picture()); });
        seen.write_png(picture_folder() / ("controller-" + name + ".png"));
        return shown;
    };
    // The pointer to a corner of the plane with the stick at full tilt.
    const auto to_corner = [&](VirtualController& pad, int cx, int cy) {
        pad.tilt(cx == 0 ? -32768 : 32767, cy == 0 ? -32768 : 32767);
        const std::pair<int, int> corner{cx, cy};
        const bool reached = wait_until([&] { return recorded_pointer(record_text.text()) == corner; });
        pad.tilt(0, 0);
        return reached;
    };
    // The pointer up or down to a row of the plane with the stick tilted a
    // little (an eighth of the speed), stopping within a few pixels.
    const auto to_row = [&](VirtualController& pad, int row) {
        const auto y = [&] { return recorded_pointer(record_text.text()).second; };
        const int direction = row < y() ? -1 : 1;
        pad.tilt(0, direction * 9830);
        wait_until([&] { return (y() - row) * direction >= 0; });
        pad.tilt(0, 0);
        // Still, as the game has seen the stick come to rest: the same place
        // over a few boundaries.
        int last = y();
        auto moved_at = boundaries();
        wait_until([&] {
            if (const int now = y(); now != last) {
                last = now;
                moved_at = boundaries();
            }
            return boundaries() >= moved_at + 4;
        });
        return y();
    };

    // The callsign entry of a fresh folder: "ENTER CALLSIGN" above an empty
    // field (320 x 200, text row 7 and the field's cells from x 136, row 13;
    // a cell is looked at without its first column, which the cursor in the
    // cell before reaches).
    const auto field_cell = [](const Picture& p, int cell) {
        return lit_share(p, 320, 200, 137 + 8 * cell, 96, 144 + 8 * cell, 104);
    };
    ASSERT_TRUE(wait_for_picture("entry", [&](const Picture& p) {
        return lit_share(p, 320, 200, 104, 48, 216, 56) > 0.1 && field_cell(p, 1) == 0;
    }));
    VirtualController pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    ASSERT_TRUE(wait_until([&] {
        return record_text.text().find("\njoystick 100 100 100 100\n") != std::string::npos;
    })) << "the game did not open the controller";
    // B9: up twice (A, then B), right, down twice (the hyphen, then 9).
    for (SDL_GameControllerButton b :
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
          SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN})
        ASSERT_TRUE(pad.tap(b));
    ASSERT_TRUE(wait_for_picture("callsign", [&](const Picture& p) {
        return field_cell(p, 0) > 0.1 && field_cell(p, 1) > 0.1 && field_cell(p, 3) == 0;
    }));
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    // PILOT.DAT is written last, after the pilot's records.
    ASSERT_TRUE(wait_until([&] { return folder.read("PILOT.DAT") == "B9    \r\n"; })) << folder.read("PILOT.DAT");
    EXPECT_EQ(folder.read("B9.PLT"), "0\r\n");
    EXPECT_TRUE(folder.exists("B9.AVE"));
    // The menu names the pilot: "ACTIVE PILOT: B9", row 19, ends after B9.
    const auto shows_pilot = [](const Picture& p) {
        return lit_share(p, 320, 200, 192, 144, 208, 152) > 0.1 && lit_share(p, 320, 200, 210, 144, 240, 152) == 0;
    };
    ASSERT_TRUE(wait_for_picture("menu", shows_pilot));

    // OPTION (bottom left), then ACTIVATE JOYSTICK (rows 120..128 of 200,
    // plane rows 288..309): struck out, every other pixel row, and saved.
    ASSERT_TRUE(to_corner(pad, 0, 479));
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    const auto joystick_rows = [&](const Picture& p, int first) {
        double lit = 0;
        for (int row = first; row < 128; row += 2) lit += lit_share(p, 320, 200, 85, row, 230, row + 1);
        return lit;
    };
    ASSERT_TRUE(wait_for_picture("options", [&](const Picture& p) { return joystick_rows(p, 120) > 0.1; }));
    const int joystick_row = to_row(pad, 300);
    ASSERT_TRUE(joystick_row >= 288 && joystick_row <= 309) << joystick_row;
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(wait_for_picture("options-joystick", [&](const Picture& p) {
        return joystick_rows(p, 120) == 0 && joystick_rows(p, 121) > 0.1;
    }));
    EXPECT_EQ(folder.read("VX.CFG"), " 200 \r\n 2 \r\n 0 \r\n1\r\n");
    // BACK TO MAIN (rows 136..144, plane rows 327..347), then BEGIN.
    const int back_row = to_row(pad, 336);
    ASSERT_TRUE(back_row >= 327 && back_row <= 347) << back_row;
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(wait_for_picture("menu-again", [&](const Picture& p) { return shows_pilot(p); }));
    ASSERT_TRUE(to_corner(pad, 639, 0));
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(window.wait_for_program("VX_M")) << window.name();

    // Mission preparation shows the pilot B9 in its box; LAUNCH, bottom left.
    ASSERT_TRUE(wait_for_picture("mission-prep", [&](const Picture& p) {
        return lit_share(p, 320, 200, 192, 32, 208, 39) > 0.2 && lit_share(p, 320, 200, 210, 28, 280, 44) == 0;
    }));
    ASSERT_TRUE(to_corner(pad, 0, 479));
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(window.wait_for_program("ZEK2")) << window.name();
    EXPECT_NE(folder.read("MISSION.DAT").find("REGULAR"), std::string::npos);

    // The cockpit: the top and bottom edges of the panel's three scopes, and
    // stars across the view.
    ASSERT_TRUE(wait_for_picture("combat", [&](const Picture& p) {
        bool scopes = true;
        for (int left : {50, 290, 530})
            for (int row : {400, 440}) scopes = scopes && lit_share(p, 640, 480, left, row, left + 61, row + 1) > 0.9;
        const Picture::Box stars = p.lit_box();
        return scopes && stars.right - stars.left > 1200 && stars.bottom - stars.top > 900;
    }));
    // Flying with the stick: the joystick is on, so the stick is the
    // game-port stick and leaves the pointer alone.
    pad.tilt(32767, -20000);
    ASSERT_TRUE(wait_until([&] { return record_text.text().find("\njoystick 190 ") != std::string::npos; }));
    const auto flown = boundaries();
    ASSERT_TRUE(wait_until([&] { return boundaries() > flown + 35; }));
    pad.tilt(0, 0);
    EXPECT_EQ(recorded_pointer(record_text.text()), std::make_pair(320, 240));

    // B: the exit dialog, its box and "EXIT  Y/N?" over the dimmed view.
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_B));
    ASSERT_TRUE(wait_for_picture("exit-dialog", shows_exit_dialog));
    // A answers Y: the mission is abandoned.
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(window.wait_for_program("VX_M")) << window.name();
    EXPECT_FALSE(folder.exists("MISSION.DAT"));

    // MAIN (top left) to the command center, and its EXIT (top left).
    ASSERT_TRUE(to_corner(pad, 0, 0));
    ASSERT_TRUE(pad.tap(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(window.wait_for_program("VT_M")) << window.name();
    ASSERT_TRUE(wait_for_picture("menu-last", shows_pilot));
    ASSERT_TRUE(to_corner(pad, 0, 0));
    // The game ends with the press: SDL and its controller are gone.
    ASSERT_TRUE(pad.hold(SDL_CONTROLLER_BUTTON_A, true));
    game.join();
    EXPECT_EQ(status, 0);
    for (std::size_t i = 0; i < environment.size(); ++i) {
        if (saved[i]) setenv(environment[i].first, saved[i]->c_str(), 1);
        else unsetenv(environment[i].first);
    }

    // The recording holds only keys and pointer moves, and replays headless.
    const std::string script = record_text.text();
    for (const char* line :
         {"\nkey A\n", "\nkey BACKSPACE\n", "\nkey 9\n", "\nkey ENTER\n", "\nkey ESC\n", "\nkey Y\n"})
        EXPECT_NE(script.find(line), std::string::npos) << line << "\n" << script;
    std::map<std::string, std::string> played;
    for (const char* name : {"PILOT.DAT", "B9.PLT", "B9.AVE", "VX.CFG", "CURRENT.VTX"})
        played[name] = folder.read(name);
    const test::HeadlessReplay replayed = test::replay_in_fresh_folder(script);
    EXPECT_EQ(replayed.run.status, 0) << replayed.run.err;
    EXPECT_EQ(replayed.run.out, "started VT_M\nstarted VX_M\nstarted ZEK2\nstarted VX_M\nstarted VT_M\n");
    if (replayed.frame_hashes != hash_text.text()) {
        ADD_FAILURE() << "the replay's frames differ: see controller-*.hashes and controller-session.txt in "
                      << picture_folder();
        std::ofstream(picture_folder() / "controller-window.hashes") << hash_text.text();
        std::ofstream(picture_folder() / "controller-replay.hashes") << replayed.frame_hashes;
        std::ofstream(picture_folder() / "controller-session.txt") << script;
    }
    for (const auto& [name, content] : played) {
        const auto replayed_file = replayed.files.find(name);
        ASSERT_NE(replayed_file, replayed.files.end()) << name;
        EXPECT_EQ(replayed_file->second, content) << name;
    }
    EXPECT_FALSE(replayed.files.count("MISSION.DAT"));
#endif
}

// The Windows build under Wine, on the same virtual X server: the game
// opens its window, draws the command center's menu as its golden picture
// has it, takes a key (F11 shows the help over it and takes it away again),
// and ends with status 0 when the window is closed (Alt+F4).
TEST(WindowUnderXvfb, TheWindowsBuildUnderWineShowsTheMenuTakesAKeyAndEnds) {
    const std::filesystem::path windows_game = VX_WINDOWS_GAME_DIR;
    if (windows_game.empty()) GTEST_SKIP() << "no Windows build was named (VX_WINDOWS_GAME_DIR)";
    if (xvfb_tools_missing()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::string wine = "/usr/lib/wine/wine64";
    ASSERT_TRUE(installed(wine.c_str())) << "Wine is not installed";
    const std::string program = (windows_game / "VT_M.exe").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(program)) << program;
    GameFolder folder;
    XServer x(1600, 1200);
    ASSERT_TRUE(x.started());
    const char* set_prefix = std::getenv("WINEPREFIX");
    const std::string prefix = set_prefix ? set_prefix : (windows_game.parent_path() / "wine").string();
    const std::vector<std::string> environment = {"DISPLAY=" + x.display(), "WINEDEBUG=-all", "SDL_AUDIODRIVER=dummy",
                                                  "WINEPREFIX=" + prefix};
    // Wine's server and its desktop first, for this display, their output
    // elsewhere: started by the game, they would hold the game's output
    // open after the game ends. One already running for the prefix, maybe
    // for no display, goes first.
    std::filesystem::create_directories(prefix);
    const std::string start = "export WINEPREFIX='" + prefix + "' WINEDEBUG=-all DISPLAY='" + x.display() +
                              "'; (wineserver -k; wineserver -w; wineserver -p60; " + wine +
                              " wineboot) >/dev/null 2>&1 </dev/null";
    ASSERT_NE(std::system(start.c_str()), -1);
    // An active pilot, made as a player makes one: the game then opens on
    // the menu.
    folder.write("pilot.txt", "type ace\nkey ENTER\nrun 20\n");
    const RunResult made = ChildProcess(wine, {program, "--headless", "--script", "pilot.txt"}, environment).finish();
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(folder.read("PILOT.DAT"), "ACE   \r\n");

    ChildProcess game(wine, {program, "--window-scale", "2"}, environment);
    std::string id;
    // Found by its title's end, as Wine gives the title's dash to X in the
    // locale's encoding too.
    if (!wait_until([&] {
            id = first_line(x.xdotool({"search", "--name", screen_name("VT_M") + "$"}));
            return !id.empty();
        })) {
        const RunResult run = game.finish({}, test::wait_deadline);
        FAIL() << "no window of the Windows build; it ended with " << run.status << ": " << run.err;
    }
    // Each pixel of the golden 320 x 200 picture under the middle of its
    // place in the window; the pointer's arrow may cover a few.
    const test::Pixels golden =
        test::read_png(std::filesystem::path(VX_TEST_DIR) / "golden" / "command_center_menu.png");
    ASSERT_EQ(golden.width, 320);
    const auto differing_from_golden = [&](const Picture& p) {
        if (p.width < 320 || p.height < 200) return 320 * 200;
        int differ = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int wx = static_cast<int>((x + 0.5) * p.width / 320),
                          wy = static_cast<int>((y + 0.5) * p.height / 200);
                differ += p.at(wx, wy) != golden.rgb[static_cast<std::size_t>(y * 320 + x)];
            }
        return differ;
    };
    Picture shown;
    ASSERT_TRUE(wait_until([&] {
        shown = capture(x, id);
        return shown.width == 1280 && differing_from_golden(shown) < 320 * 2;
    })) << differing_from_golden(shown)
        << " pixels differ from the golden menu";
    shown.write_png(picture_folder() / "wine-menu.png");

    x.xdotool({"windowfocus", "--sync", id});
    x.xdotool({"key", "F11"});
    ASSERT_TRUE(wait_until([&] { return differing_from_golden(capture(x, id)) > 320 * 10; })) << "F11 showed no help";
    capture(x, id).write_png(picture_folder() / "wine-help.png");
    x.xdotool({"key", "F11"});
    ASSERT_TRUE(wait_until([&] { return differing_from_golden(capture(x, id)) < 320 * 2; })) << "the help stayed";

    x.xdotool({"key", "alt+F4"});
    const RunResult ended = game.finish({}, test::wait_deadline);
    EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace vx
