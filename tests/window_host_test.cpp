// The window host: its event translation, clock and picture, on SDL's
// display-less video driver; and the built game in a real window under a
// virtual X server.
#include <SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include <png.h>
#include <filesystem>
#include <set>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "control.h"
#include "host_window.h"
#include "present.h"
#include "test_support.h"

namespace vx {
namespace {

using test::ChildProcess;
using test::GameFolder;
using test::RunResult;
using namespace std::chrono_literals;

// Keeps a variable of the environment for the fixture's life.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        if (old) old_ = old;
        setenv(name, value, 1);
    }
    ~EnvironmentSetting() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    push(e);
}
void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    push(e);
}
void push_motion(int x, int y, int xrel = 0, int yrel = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    push(e);
}
void push_button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    push(e);
}
void push_focus(const WindowHost& host, bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(host.display().window());
    push(e);
}

// SDL's display-less drivers, for the fixture's life.
class WindowTest : public ::testing::Test {
protected:
    EnvironmentSetting video_{"SDL_VIDEODRIVER", "dummy"};
    EnvironmentSetting audio_{"SDL_AUDIODRIVER", "dummy"};
};

class WindowHostTest : public WindowTest {
protected:
    WindowHost host;

    std::vector<std::string> take_keys() {
        std::vector<std::string> keys;
        for (std::string k = host.keys().poll(); !k.empty(); k = host.keys().poll()) keys.push_back(k);
        return keys;
    }
};

TEST_F(WindowHostTest, KeysBecomePollKeyTexts) {
    const struct {
        SDL_Keycode key;
        const char* text;
        std::string expected;
    } cases[] = {
        {SDLK_RETURN, nullptr, "\r"},
        {SDLK_KP_ENTER, nullptr, "\r"},
        {SDLK_ESCAPE, nullptr, "\x1b"},
        {SDLK_BACKSPACE, nullptr, "\b"},
        {SDLK_TAB, nullptr, "\t"},
        {SDLK_UP, nullptr, extended_key(72)},
        {SDLK_DOWN, nullptr, extended_key(80)},
        {SDLK_LEFT, nullptr, extended_key(75)},
        {SDLK_RIGHT, nullptr, extended_key(77)},
        {SDLK_F1, nullptr, extended_key(59)},
        {SDLK_F10, nullptr, extended_key(68)},
        {SDLK_INSERT, nullptr, ""},
        {SDLK_a, nullptr, ""},
        {0, "a", "a"},
        {0, "Q", "Q"},
        {0, " ", " "},
        {0, "\xC3\xA9", "\xE9"},
        {0, "\xE2\x82\xAC", ""},  // a character beyond Latin-1 is no key
    };
    for (const auto& c : cases) {
        if (c.text) push_text(c.text);
        else push_key(c.key);
        host.frame_boundary();
        const std::vector<std::string> keys = take_keys();
        EXPECT_EQ(keys, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << (c.text ? c.text : SDL_GetKeyName(c.key));
    }
}

// Bound keys of the window give their game key instead of their own, and
// not the text they type; the others are as they were. A window key of no
// name is reported once, where it was given.
TEST_F(WindowTest, BoundKeysGiveTheirGameKeys) {
    WindowOptions options;
    options.key_bindings = {{"Up", "+", "vx.ini, line 2"},        {"KP_Plus", "+", "vx.ini, line 3"},
                            {"keypad 7", "\r", "vx.ini, line 4"}, {"a", "b", "vx.ini, line 5"},
                            {"NoSuchKey", "x", "vx.ini, line 6"}, {"\x1b[2J", "x", "vx.ini, line 7"}};
    testing::internal::CaptureStderr();
    WindowHost host(options);
    // A name that would drive the terminal is shown as text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vx.ini, line 6: no key is named \"NoSuchKey\" (SDL's names, such as Up, Keypad + or Page Down); it is "
              "left out\n"
              "vx.ini, line 7: no key is named \"" +
                  printable_text("\x1b[2J") + "\" (SDL's names, such as Up, Keypad + or Page Down); it is left out\n");
    EXPECT_EQ(printable_text("\x1b[2J").find('\x1b'), std::string::npos);
    const struct {
        SDL_Keycode key;
        const char* text;  // what the key types, if anything
        std::string gives;
    } cases[] = {
        {SDLK_UP, nullptr, "+"},
        {SDLK_KP_PLUS, "+", "+"},
        {SDLK_KP_7, "7", "\r"},
        {SDLK_a, "a", "b"},
        {SDLK_DOWN, nullptr, extended_key(80)},  // not bound: as before
        {SDLK_q, "q", "q"},
    };
    for (const auto& c : cases) {
        push_key(c.key);
        if (c.text) push_text(c.text);
        host.frame_boundary();
        std::vector<std::string> keys;
        for (std::string k = host.keys().poll(); !k.empty(); k = host.keys().poll()) keys.push_back(k);
        EXPECT_EQ(keys, std::vector<std::string>{c.gives}) << SDL_GetKeyName(c.key);
    }
}

TEST_F(WindowHostTest, MouseReadsInDriverCoordinatesOfTheMode) {
    const struct {
        ScreenMode mode;
        int x, y;
        int driver_x, driver_y;
    } cases[] = {
        {ScreenMode::high, 0, 0, 0, 0},
        {ScreenMode::high, 639, 479, 639, 479},
        {ScreenMode::high, 100, 240, 100, 240},
        {ScreenMode::low, 639, 479, 639, 199},
        {ScreenMode::low, 320, 240, 320, 100},
        {ScreenMode::low, 1, 2, 1, 0},
        // in the bars beside the picture: held to its edge
        {ScreenMode::high, -40, 900, 0, 479},
        {ScreenMode::low, 700, -3, 639, 0},
    };
    for (const auto& c : cases) {
        host.surface().set_mode(c.mode);
        push_motion(c.x, c.y);
        host.frame_boundary();
        EXPECT_EQ(host.mouse().x, c.driver_x) << c.x << "," << c.y;
        EXPECT_EQ(host.mouse().y, c.driver_y) << c.x << "," << c.y;
    }
}

TEST_F(WindowHostTest, AClickShorterThanATickIsSeenAtOneBoundary) {
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_LEFT, false);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().buttons, 1);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().buttons, 0);

    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_RIGHT, true);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().buttons, 3);
    push_button(SDL_BUTTON_LEFT, false);
    push_button(SDL_BUTTON_MIDDLE, true);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().buttons, 6);
}

TEST_F(WindowHostTest, RelativeModeMovesAVirtualPointerHeldToTheScreen) {
    host.surface().set_mode(ScreenMode::high);
    push_motion(300, 200);
    host.frame_boundary();
    host.set_pointer_mode(PointerMode::relative);
    push_motion(0, 0, 15, -20);  // the position of a relative event is not used
    push_motion(0, 0, 5, 0);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().x, 320);
    EXPECT_EQ(host.mouse().y, 180);
    push_motion(0, 0, 5000, 5000);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().x, 639);
    EXPECT_EQ(host.mouse().y, 479);
    host.set_pointer_mode(PointerMode::absolute);
    push_motion(10, 20);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().x, 10);
    EXPECT_EQ(host.mouse().y, 20);
}

TEST_F(WindowHostTest, NoJoystickReadsZeroAndNoButtons) {
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is connected";
    for (int n = 0; n < 4; ++n) EXPECT_EQ(host.joystick_axis(n), 0) << n;
    for (int n : {0, 1, 4, 5}) EXPECT_FALSE(host.joystick_button(n)) << n;
}

// A stick plugged in while the game runs is the game-port stick at once, in
// counts 10..190 with 100 at rest, buttons latched (a game controller's in
// flight by joystick); unplugged it reads 0.
TEST_F(WindowHostTest, JoystickPluggedInAndOutWhileRunning) {
    host.expect_input(PlayerInput::joystick_flight);
    const struct {
        SDL_JoystickType type;
        const char* what;
    } kinds[] = {{SDL_JOYSTICK_TYPE_GAMECONTROLLER, "game controller"},
                 {SDL_JOYSTICK_TYPE_FLIGHT_STICK, "plain joystick"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const int device = SDL_JoystickAttachVirtual(kind.type, 6, 15, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        host.frame_boundary();  // the device arrives as an event
        SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(stick, nullptr);
        EXPECT_EQ(host.joystick_axis(0), 100);
        EXPECT_EQ(host.joystick_axis(1), 100);

        // The first two axes (the left stick) and the first two buttons (A, B).
        SDL_JoystickSetVirtualAxis(stick, 0, -32768);
        SDL_JoystickSetVirtualAxis(stick, 1, 32767);
        SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
        host.frame_boundary();
        SDL_JoystickSetVirtualButton(stick, 0, SDL_RELEASED);
        SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
        host.frame_boundary();
        EXPECT_EQ(host.joystick_axis(0), 10);
        EXPECT_EQ(host.joystick_axis(1), 190);
        EXPECT_TRUE(host.joystick_button(0));  // pressed since the last query
        EXPECT_FALSE(host.joystick_button(0));  // and only once
        EXPECT_FALSE(host.joystick_button(1));  // not held any more
        EXPECT_TRUE(host.joystick_button(4));
        EXPECT_TRUE(host.joystick_button(5));

        SDL_JoystickDetachVirtual(device);
        host.frame_boundary();
        EXPECT_EQ(host.joystick_axis(0), 0);
        EXPECT_EQ(host.joystick_axis(1), 0);
        EXPECT_FALSE(host.joystick_button(5));
    }
}

// A game controller on the screens: A is the left button and no stick's
// press, B and Start are Escape and Enter, the d-pad moves the pointer (in
// either mode); in the name entry the d-pad types letters; in flight by
// joystick A is the stick's first button and no mouse button.
TEST_F(WindowHostTest, AGameControllerGivesKeysAndMovesThePointer) {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    host.frame_boundary();
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);
    const auto hold = [&](SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(stick, button, down ? SDL_PRESSED : SDL_RELEASED);
        host.frame_boundary();
    };
    host.surface().set_mode(ScreenMode::high);

    hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(host.mouse().buttons, 1);
    hold(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(host.mouse().buttons, 0);
    EXPECT_FALSE(host.joystick_button(0));
    for (SDL_GameControllerButton button : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
        hold(button, true);
        hold(button, false);
    }
    EXPECT_EQ(take_keys(), (std::vector<std::string>{"\x1b", "\r"}));
    EXPECT_FALSE(host.joystick_button(4));

    const MouseReading before = host.mouse();
    hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    host.frame_boundary();
    hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_GT(host.mouse().x, before.x);
    EXPECT_EQ(host.mouse().y, before.y);
    // Combat steered by the pointer: the d-pad moves it as the mouse does.
    host.set_pointer_mode(PointerMode::relative);
    const MouseReading steering = host.mouse();
    hold(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    host.frame_boundary();
    hold(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_LT(host.mouse().y, steering.y);
    host.set_pointer_mode(PointerMode::absolute);

    host.expect_input(PlayerInput::name_entry);
    for (int i = 0; i < 2; ++i) {
        hold(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        hold(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    }
    EXPECT_EQ(take_keys(), (std::vector<std::string>{"A", "\b", "B"}));

    host.expect_input(PlayerInput::joystick_flight);
    hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(host.mouse().buttons, 0);
    EXPECT_TRUE(host.joystick_button(0));
    hold(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(take_keys().empty());
    SDL_JoystickDetachVirtual(device);
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheSystemAtTheNextBoundary) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    try {
        host.wait_tick();
        FAIL() << "the boundary returned";
    } catch (const SystemEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST_F(WindowHostTest, ClockIsTheTimeOfDayInTicksAndWaitsAreTimed) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const double clock = clock_seconds_of(host.clock_ticks());
    if (seconds > 5 && seconds < 86395) {
        EXPECT_NEAR(clock, seconds, 1.5);
    }

    const std::int64_t start = host.clock_ticks();
    host.wait_tick();
    const std::int64_t after = host.clock_ticks();
    EXPECT_GE((after - start + ticks_per_day) % ticks_per_day, 1);
    // The exact wait is the pacer's (frame_pacer_test.cpp); here the host
    // waits on it, with room for a busy machine.
    EXPECT_LE((after - start + ticks_per_day) % ticks_per_day, 91);

    // Unpaced frames last at least 1/35 s each, the first counted from the
    // boundary of the tick.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 7; ++i) host.frame_boundary();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(195));
}

std::uint32_t argb(int r, int g, int b) {
    return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

TEST_F(WindowHostTest, PictureIsThePaletteColoursAt4To3Letterboxed) {
    // 320 x 200 in a wide window: 800 x 600 in the middle, black bars.
    SDL_SetWindowSize(host.display().window(), 1200, 600);
    Surface& s = host.surface();
    s.set_mode(ScreenMode::low);
    s.set_palette_rgb(4, 63, 32, 0);
    s.fill_box(0, 0, 319, 199, 4);
    s.plot_pixel(319, 199, 15);
    WindowDisplay::Frame frame = host.read_frame();
    ASSERT_EQ(frame.width, 1200);
    ASSERT_EQ(frame.height, 600);
    auto at = [&](int x, int y) { return frame.argb[static_cast<std::size_t>(y * frame.width + x)]; };
    EXPECT_EQ(at(199, 300), argb(0, 0, 0));
    EXPECT_EQ(at(200, 300), argb(255, 130, 0));
    EXPECT_EQ(at(600, 0), argb(255, 130, 0));
    EXPECT_EQ(at(999, 300), argb(255, 130, 0));
    EXPECT_EQ(at(1000, 300), argb(0, 0, 0));
    // The last pixel of the surface covers 2.5 x 3 window pixels.
    EXPECT_EQ(at(999, 599), argb(255, 255, 255));
    EXPECT_EQ(at(998, 598), argb(255, 255, 255));
    EXPECT_EQ(at(995, 599), argb(255, 130, 0));
    EXPECT_EQ(at(999, 595), argb(255, 130, 0));

    // The mode changes, the window keeps its size; a palette change shows at once.
    s.set_mode(ScreenMode::high);
    s.fill_box(0, 0, 639, 479, 1);
    s.set_palette_rgb(1, 0, 63, 0);
    frame = host.read_frame();
    ASSERT_EQ(frame.width, 1200);
    EXPECT_EQ(at(600, 300), argb(0, 255, 0));
    EXPECT_EQ(at(100, 300), argb(0, 0, 0));
}

// A menu that draws the same picture at every tick presents nothing more
// for a second while its boundaries go on; a palette change alone, a pixel,
// and the window's own request are each presented once.
TEST_F(WindowHostTest, OnlyAChangedPictureIsPresented) {
    Surface& s = host.surface();
    s.set_mode(ScreenMode::low);
    const auto draw_menu = [&] {
        s.fill_box(0, 0, 319, 199, 4);
        s.set_text_cursor(10, 10);
        s.print_text("MENU", false);
    };
    draw_menu();
    for (int i = 0; i < 3; ++i) host.wait_tick();  // the window's first events are taken
    const std::uint64_t first = host.display().presents();
    EXPECT_GE(first, 1u);
    for (int i = 0; i < 18; ++i) {
        draw_menu();
        host.wait_tick();
    }
    EXPECT_EQ(host.display().presents(), first) << "an unchanged picture was presented again";

    s.set_palette_rgb(4, 0, 63, 0);
    host.wait_tick();
    EXPECT_EQ(host.display().presents(), first + 1) << "palette";
    s.plot_pixel(0, 0, 15);
    host.wait_tick();
    EXPECT_EQ(host.display().presents(), first + 2) << "pixel";
    host.show_pointer(true);
    host.wait_tick();
    EXPECT_EQ(host.display().presents(), first + 3) << "driver pointer";
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(host.display().window());
    push(exposed);
    host.wait_tick();  // takes the event
    host.wait_tick();
    EXPECT_EQ(host.display().presents(), first + 4) << "window uncovered";
    const WindowDisplay::Frame frame = host.read_frame();
    EXPECT_EQ(frame.argb[static_cast<std::size_t>(frame.height / 2) * static_cast<std::size_t>(frame.width) + 10],
              argb(0, 255, 0));
}

// Columns of alternating colours, one pixel wide, and rows likewise.
void draw_stripes(Surface& s) {
    s.set_palette_rgb(1, 63, 63, 63);
    for (int x = 0; x < s.width(); x += 2) s.draw_line(x, 0, x, s.height() / 2 - 1, 1);
    for (int y = s.height() / 2; y < s.height(); y += 2) s.draw_line(0, y, s.width() - 1, y, 1);
}

TEST_F(WindowHostTest, PixelsStayCrispInTheTwoScalingSteps) {
    // 320 x 200 in 1280 x 960: four window pixels a column, exactly; 4.8
    // rows a row, with at most one blended row between two rows.
    SDL_SetWindowSize(host.display().window(), 1280, 960);
    Surface& s = host.surface();
    s.set_mode(ScreenMode::low);
    draw_stripes(s);
    const WindowDisplay::Frame frame = host.read_frame();
    ASSERT_EQ(frame.width, 1280);
    auto at = [&](int x, int y) { return frame.argb[static_cast<std::size_t>(y * frame.width + x)]; };
    const std::uint32_t white = argb(255, 255, 255), black = argb(0, 0, 0);
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(at(x, 100), (x / 4) % 2 == 0 ? white : black) << x;
    int blended = 0, run = 0, shortest_run = 1000;
    std::uint32_t last = at(0, 480);
    for (int y = 480; y < 960; ++y) {
        const std::uint32_t c = at(0, y);
        if (c != white && c != black) ++blended;
        if (c == last) ++run;
        else {
            if (last == white || last == black) shortest_run = std::min(shortest_run, run);
            run = 1;
        }
        last = c;
    }
    EXPECT_LE(blended, 100);  // 100 row boundaries in the lower half
    EXPECT_GE(shortest_run, 3);  // every row keeps at least 3 pure window rows
}

// Where the picture's place is a whole multiple of the surface, the one
// nearest pass gives the same window pixels as the two steps.
TEST_F(WindowTest, OneNearestPassEqualsTheTwoStepsWhereItIsExact) {
    const struct {
        ScreenMode mode;
        bool integer_scaling;
        int width, height;
    } cases[] = {{ScreenMode::high, false, 1280, 960},
                 {ScreenMode::high, false, 640, 480},
                 {ScreenMode::low, true, 1600, 1200},
                 {ScreenMode::high, true, 1500, 1000}};
    for (const auto& c : cases) {
        WindowOptions options;
        options.integer_scaling = c.integer_scaling;
        WindowHost host(options);
        SDL_SetWindowSize(host.display().window(), c.width, c.height);
        Surface& s = host.surface();
        s.set_mode(c.mode);
        draw_stripes(s);
        s.set_palette_rgb(2, 63, 0, 20);
        s.fill_box(10, 10, 30, 40, 2);
        const WindowDisplay::Frame one = host.read_frame();
        EXPECT_EQ(host.display().present_way(), PresentWay::nearest);
        const WindowDisplay::Frame two = host.read_frame(true);
        ASSERT_EQ(one.width, c.width);
        EXPECT_EQ(one.argb, two.argb) << c.width << " x " << c.height;
        EXPECT_EQ(std::set<std::uint32_t>(one.argb.begin(), one.argb.end()).size(), 3u);  // black, white, the box
    }
}

// Where the place is no whole multiple, the CPU's one pass gives the
// renderer's two steps' picture within one level of each channel, borders
// and all: in one window taken through the layouts one after another, so
// that each brings new weights, a new texture and new borders.
TEST_F(WindowTest, OnePassEqualsTheTwoStepsWithinOneLevelInEveryLayout) {
    const struct {
        ScreenMode mode;
        int width, height;
    } cases[] = {{ScreenMode::low, 1280, 960},  {ScreenMode::high, 1920, 1080}, {ScreenMode::low, 1920, 1080},
                 {ScreenMode::high, 1366, 768}, {ScreenMode::low, 2560, 1440},  {ScreenMode::high, 1920, 1080},
                 {ScreenMode::low, 1366, 768}};
    WindowHost host;
    Surface& s = host.surface();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(s.width()) + " in " + std::to_string(c.width) + " x " + std::to_string(c.height));
        SDL_SetWindowSize(host.display().window(), c.width, c.height);
        s.set_mode(c.mode);
        // Neighbours of unlike colours everywhere, in every channel, so that
        // every blend of the two ways is seen; and the stripes' edges.
        for (int i = 1; i < 16; ++i) s.set_palette_rgb(i, (i * 17) % 64, (i * 41) % 64, (i * 29) % 64);
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) s.plot_pixel(x, y, static_cast<float>((x * 7 + y * 3 + x * y) % 16));
        draw_stripes(s);
        const WindowDisplay::Frame one = host.read_frame();
        EXPECT_EQ(host.display().present_way(), PresentWay::one_pass);
        const WindowDisplay::Frame two = host.read_frame(true);
        EXPECT_EQ(host.display().present_way(), PresentWay::two_steps);
        ASSERT_EQ(one.width, c.width);
        ASSERT_EQ(one.height, c.height);
        ASSERT_EQ(two.argb.size(), one.argb.size());
        int worst = 0;
        std::size_t worst_at = 0;
        for (std::size_t i = 0; i < one.argb.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>(one.argb[i] >> shift & 0xFF),
                          b = static_cast<int>(two.argb[i] >> shift & 0xFF);
                if (std::abs(a - b) > worst) {
                    worst = std::abs(a - b);
                    worst_at = i;
                }
            }
        EXPECT_LE(worst, 1) << "at " << worst_at % static_cast<std::size_t>(one.width) << ", "
                            << worst_at / static_cast<std::size_t>(one.width) << ": " << std::hex << one.argb[worst_at]
                            << " against " << two.argb[worst_at];
    }
}

TEST_F(WindowTest, IntegerScalingGivesWholeMultiplesInBlackBorders) {
    WindowOptions options;
    options.integer_scaling = true;
    WindowHost host(options);
    SDL_SetWindowSize(host.display().window(), 1000, 800);
    Surface& s = host.surface();
    s.set_mode(ScreenMode::low);
    draw_stripes(s);
    const WindowDisplay::Frame frame = host.read_frame();
    ASSERT_EQ(frame.width, 1000);
    ASSERT_EQ(frame.height, 800);
    auto at = [&](int x, int y) { return frame.argb[static_cast<std::size_t>(y * frame.width + x)]; };
    // 3 x 4 window pixels a surface pixel, at (20, 0)..(979, 799).
    const std::uint32_t white = argb(255, 255, 255), black = argb(0, 0, 0);
    for (int y = 0; y < 800; y += 7) {
        for (int x = 0; x < 1000; ++x) {
            const int sx = (x - 20) / 3, sy = y / 4;
            const bool inside = x >= 20 && x < 980;
            const bool lit = inside && (sy < 100 ? sx % 2 == 0 : sy % 2 == 0);
            ASSERT_EQ(at(x, y), lit ? white : black) << x << "," << y;
        }
    }
}

TEST_F(WindowHostTest, DriverPointerIsDrawnOverThePictureNotIntoTheSurface) {
    SDL_SetWindowSize(host.display().window(), 640, 480);
    host.surface().set_mode(ScreenMode::high);
    push_motion(100, 50);
    host.frame_boundary();
    const std::uint32_t black = argb(0, 0, 0), white = argb(255, 255, 255);
    auto at = [](const WindowDisplay::Frame& f, int x, int y) {
        return f.argb[static_cast<std::size_t>(y * f.width + x)];
    };
    EXPECT_EQ(at(host.read_frame(), 102, 55), black);
    host.show_pointer(true);
    const WindowDisplay::Frame frame = host.read_frame();
    EXPECT_EQ(at(frame, 102, 55), white);  // inside the arrow
    EXPECT_EQ(at(frame, 100, 50), black);  // its outlined tip
    EXPECT_EQ(at(frame, 120, 55), black);  // beside it
    EXPECT_EQ(host.surface().read_pixel(102, 55), 0);
}

TEST_F(WindowHostTest, RepeatedKeysRepeatButTheWindowsKeysActOnce) {
    push_key(SDLK_UP);
    push_key(SDLK_UP, KMOD_NONE, true);
    push_key(SDLK_UP, KMOD_NONE, true);
    push_text("g");
    push_text("g");
    host.frame_boundary();
    EXPECT_EQ(take_keys(), (std::vector<std::string>{extended_key(72), extended_key(72), extended_key(72), "g", "g"}));

    // Alt+Enter: full screen and back, never a key; held down it does not
    // flicker.
    push_key(SDLK_RETURN, KMOD_LALT);
    push_key(SDLK_RETURN, KMOD_LALT, true);
    host.frame_boundary();
    EXPECT_NE(SDL_GetWindowFlags(host.display().window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    push_key(SDLK_RETURN, KMOD_LALT);
    host.frame_boundary();
    EXPECT_EQ(SDL_GetWindowFlags(host.display().window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_TRUE(take_keys().empty());
}

// Losing the focus, the Pause key and the help's F11 hold the program at
// its boundary with the pause cue or the help over the picture; the game's clock stands meanwhile,
// and a key typed then is not kept for the game.
TEST_F(WindowHostTest, LosingTheFocusOrPausingHoldsTheProgramAndItsClock) {
    const struct {
        const char* what;
        std::function<void()> hold, give_back;
    } cases[] = {
        {"focus", [&] { push_focus(host, false); }, [&] { push_focus(host, true); }},
        {"Pause, in combat",
         [&] {
             host.set_pointer_mode(PointerMode::relative);
             push_button(SDL_BUTTON_LEFT, true);  // held as the pause begins
             push_key(SDLK_PAUSE);
         },
         [] {
             push_button(SDL_BUTTON_LEFT, false);  // and let go in it
             push_text("a");
             push_key(SDLK_PAUSE);
         }},
        {"F11, the help", [] { push_key(SDLK_F11); }, [] { push_key(SDLK_F11); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.wait_tick();
        const std::int64_t before = host.clock_ticks();
        const std::uint64_t presents = host.display().presents();
        c.hold();
        std::thread give_back([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            c.give_back();
        });
        const auto start = std::chrono::steady_clock::now();
        host.frame_boundary();
        const auto held = std::chrono::steady_clock::now() - start;
        give_back.join();
        EXPECT_GE(held, std::chrono::milliseconds(750));
        // The cue shown, and taken away again.
        EXPECT_GE(host.display().presents(), presents + 2);
        EXPECT_TRUE(take_keys().empty());
        // 0.8 s are 14 ticks; the clock moved on by the one frame, and what a
        // busy machine adds to it, not by the hold.
        const std::int64_t moved = (host.clock_ticks() - before + ticks_per_day) % ticks_per_day;
        EXPECT_LE(moved, 7);
        // Going on, the clock runs again, and a button let go in the hold is up.
        for (int i = 0; i < 3; ++i) host.wait_tick();
        EXPECT_GE((host.clock_ticks() - before + ticks_per_day) % ticks_per_day, moved + 3);
        EXPECT_EQ(host.mouse().buttons, 0) << "a button let go in the hold stays down";
        host.set_pointer_mode(PointerMode::absolute);
    }
}

TEST_F(WindowTest, WithoutPauseTheProgramRunsOnWithoutFocus) {
    WindowOptions options;
    options.pause_without_focus = false;
    WindowHost host(options);
    push_focus(host, false);
    const auto start = std::chrono::steady_clock::now();
    host.frame_boundary();
    host.frame_boundary();
    // Held, it would stand here for good.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(WindowTest, UnpacedFramesAreCappedByFpsOrNot) {
    const struct {
        int fps;
        std::chrono::milliseconds at_least, below;
    } cases[] = {{10, 1990ms, 10000ms}, {0, 0ms, 1990ms}};  // 20 frames: at 35 a second 571 ms
    for (const auto& c : cases) {
        WindowOptions options;
        options.fps = c.fps;
        WindowHost host(options);
        host.surface().set_mode(ScreenMode::high);  // 640 x 480 in 640 x 480: the quickest picture
        host.frame_boundary();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) host.frame_boundary();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, c.at_least) << c.fps;
        EXPECT_LT(took, c.below) << c.fps;
    }
}

TEST_F(WindowTest, CombatMouseIsCapturedReleasedAndTakenBackByAClick) {
    WindowOptions options;
    options.mouse_speed = 0.5f;
    options.pause_without_focus = false;  // a boundary without focus is not held
    WindowHost host(options);
    host.surface().set_mode(ScreenMode::high);
    host.reset_pointer();
    host.set_pointer_mode(PointerMode::relative);
    EXPECT_TRUE(host.mouse_captured());
    push_motion(0, 0, 15, -21);  // half speed: 7.5 and -10.5 pixels
    push_motion(0, 0, 1, 1);  // the halves add up
    host.frame_boundary();
    EXPECT_EQ(host.mouse().x, 328);
    EXPECT_EQ(host.mouse().y, 230);

    // Ctrl+F10 lets the mouse go: motion no longer moves the pointer, and
    // the click that takes it back is not the game's.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    push_key(SDLK_F10, KMOD_LCTRL);
    host.frame_boundary();
    EXPECT_FALSE(host.mouse_captured());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);  // the system's pointer, to click back with
    push_motion(10, 10, 100, 100);
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_LEFT, false);
    host.frame_boundary();
    EXPECT_TRUE(host.mouse_captured());
    EXPECT_EQ(host.mouse().x, 328);
    EXPECT_EQ(host.mouse().y, 230);
    EXPECT_EQ(host.mouse().buttons, 0);
    push_button(SDL_BUTTON_LEFT, true);
    host.frame_boundary();
    EXPECT_EQ(host.mouse().buttons, 1);

    // Losing the focus lets it go too, and getting it back (Alt+Tab away and
    // back) takes it again; but not after the player let it go with
    // Ctrl+F10. The screens never capture it.
    push_focus(host, false);
    host.frame_boundary();
    EXPECT_FALSE(host.mouse_captured());
    push_focus(host, true);
    host.frame_boundary();
    EXPECT_TRUE(host.mouse_captured());
    push_key(SDLK_F10, KMOD_LCTRL);
    push_focus(host, false);
    push_focus(host, true);
    host.frame_boundary();
    EXPECT_FALSE(host.mouse_captured());
    host.set_pointer_mode(PointerMode::absolute);
    EXPECT_FALSE(host.mouse_captured());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(WindowTest, SoundDeviceIsOpenedUnlessSwitchedOffAndItsFailureIsReportedOnce) {
    {
        WindowHost host;
        EXPECT_TRUE(host.display().sound_open());
    }
    {
        WindowOptions options;
        options.sound = false;
        testing::internal::CaptureStderr();
        WindowHost host(options);
        EXPECT_FALSE(host.display().sound_open());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EnvironmentSetting no_device("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    {
        WindowHost host;
        EXPECT_FALSE(host.display().sound_open());
        host.opl_write(0xB0, 0x20);  // silently nothing
        host.frame_boundary();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("No sound"), 0u) << err;
    EXPECT_EQ(err.find("No sound", 1), std::string::npos) << err;
}

// The volume reaches the audio device: through SDL's disk driver, a
// digitised sound at 50 peaks at half its height at 100, and at 0 nothing
// sounds.
TEST_F(WindowTest, TheVolumeScalesWhatTheAudioDevicePlays) {
    test::ScratchFolder out;
    EnvironmentSetting disk("SDL_AUDIODRIVER", "disk");
    const auto peak = [&](int volume) {
        const std::filesystem::path file = out.path() / ("audio-" + std::to_string(volume) + ".raw");
        EnvironmentSetting to_file("SDL_DISKAUDIOFILE", file.c_str());
        {
            WindowOptions options;
            options.volume = volume;
            WindowHost host(options);
            EXPECT_TRUE(host.display().sound_open());
            std::vector<std::uint8_t> square(20000);
            for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 25) % 2 ? 228 : 28;
            host.play_samples("", 11025, 11025, square);
            // The device takes blocks in real time: a quarter of a second.
            const auto until = std::chrono::steady_clock::now() + 250ms;
            while (std::chrono::steady_clock::now() < until) host.frame_boundary();
        }
        const std::string bytes = test::read_file(file);
        int highest = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                          (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
            highest = std::max(highest, std::abs(static_cast<int>(sample)));
        }
        return highest;
    };
    const int full = peak(100);
    ASSERT_GT(full, 1000) << "the device played nothing";
    EXPECT_NEAR(peak(50), full / 2, 1);
    EXPECT_EQ(peak(0), 0);
}

// Page Up and Page Down change the volume by tens, held to 0..100, with a
// note over the picture; the volume the player chose is the one saved.
TEST_F(WindowHostTest, PageUpAndPageDownChangeTheVolumeAndSaySo) {
    EXPECT_EQ(host.display().volume(), 100);
    EXPECT_FALSE(host.display().placement().volume);
    push_key(SDLK_PAGEUP);
    for (int i = 0; i < 5; ++i) push_key(SDLK_PAGEDOWN);
    host.frame_boundary();
    EXPECT_EQ(host.display().volume(), 50);
    EXPECT_EQ(host.display().placement().volume, 50);
    EXPECT_TRUE(take_keys().empty()) << "the programs got the volume keys";
    // "VOLUME 50" in a box of nine cells in the middle of the 640 x 480 picture.
    SDL_SetWindowSize(host.display().window(), 640, 480);
    const WindowDisplay::Frame frame = host.read_frame();
    ASSERT_EQ(frame.width, 640);
    const std::uint32_t white = palette_argb(host.surface())[15];
    EXPECT_EQ(frame.argb[223 * 640 + 300], white) << "no box's border";
    for (int i = 0; i < 12; ++i) push_key(SDLK_PAGEDOWN);
    host.frame_boundary();
    EXPECT_EQ(host.display().volume(), 0);
}

// When the game steers by the joystick and none is connected, a note says
// so over the picture; with one connected, nothing is said.
TEST_F(WindowHostTest, SteeringByAJoystickThatIsNotThereIsNoted) {
    SDL_SetWindowSize(host.display().window(), 640, 480);
    // The note's box, 21 cells wide, in the middle of the 640 x 480 picture.
    const auto noted = [&] {
        const WindowDisplay::Frame frame = host.read_frame();
        return frame.width == 640 && frame.argb[223 * 640 + 300] == palette_argb(host.surface())[15];
    };
    host.frame_boundary();
    EXPECT_FALSE(noted());
    host.expect_input(PlayerInput::joystick_flight);
    host.frame_boundary();
    EXPECT_TRUE(noted()) << "no note";
    host.expect_input(PlayerInput::pointer);

    WindowOptions options;
    WindowHost with_stick(options);
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 2, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    with_stick.frame_boundary();  // the device arrives as an event
    with_stick.expect_input(PlayerInput::joystick_flight);
    with_stick.frame_boundary();
    SDL_SetWindowSize(with_stick.display().window(), 640, 480);
    const WindowDisplay::Frame frame = with_stick.read_frame();
    EXPECT_NE(frame.argb[223 * 640 + 300], palette_argb(with_stick.surface())[15]) << "a note with a stick there";
    SDL_JoystickDetachVirtual(device);
}

TEST_F(WindowHostTest, F12WritesTheSurfaceAsAPngIntoTheGameFolder) {
    test::GameFolder folder;
    folder.write("shot-0001.png", "taken");
    // A link to nothing, out of the folder, is a taken name too.
    const std::filesystem::path outside =
        folder.path().parent_path() / ("outside-" + folder.path().filename().string());
    std::filesystem::create_symlink(outside, folder.path() / "shot-0002.png");
    Surface& s = host.surface();
    s.set_mode(ScreenMode::low);
    s.set_palette_rgb(7, 63, 0, 21);
    s.plot_pixel(319, 199, 7);
    testing::internal::CaptureStdout();
    push_key(SDLK_F12);
    host.frame_boundary();
    push_key(SDLK_F12);
    host.frame_boundary();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Screenshot shot-0003.png\nScreenshot shot-0004.png\n");
    EXPECT_EQ(folder.read("shot-0001.png"), "taken");
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(take_keys().empty());

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder.path() / "shot-0003.png").c_str())) << image.message;
    // At 4:3, as the window shows it: 320 x 240.
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 240u);
    EXPECT_EQ(image.colormap_entries, 256u);  // with its palette
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const std::size_t last = (239 * 320 + 319) * 3;
    EXPECT_EQ(rgb[last], 255);
    EXPECT_EQ(rgb[last + 1], 0);
    EXPECT_EQ(rgb[last + 2], 85);
    EXPECT_EQ(rgb[0], 0);
}

// With --hires the window shows and F12 writes the hi-res picture, at the
// largest factor that fits; a new size of the window brings a new factor.
TEST_F(WindowTest, HiresPictureFitsTheWindowAndIsWhatIsShownAndShot) {
    test::GameFolder folder;
    WindowOptions options;
    options.hires = true;
    options.window_scale = 3;
    WindowHost host(options);
    Surface& s = host.surface();
    const HiresSurface* hires = host.hires();
    ASSERT_NE(hires, nullptr);
    EXPECT_EQ(hires->factor_of(ScreenMode::high), 3);
    EXPECT_EQ(hires->factor_of(ScreenMode::low), 6);  // 1920 / 320 wide, 1440 / 200 tall
    // Lines, an arc and text whose hi-res picture is finer than blocks.
    const auto draw_fine_picture = [&] {
        s.set_mode(ScreenMode::high);
        s.set_palette_rgb(2, 63, 0, 20);
        s.draw_line(10.3f, 20.6f, 300.7f, 150.2f, 2);
        s.draw_arc(320, 240, 100.5f, 15);
        s.print_text("FINE", false);
    };
    draw_fine_picture();

    // One window pixel for each hi-res pixel.
    WindowDisplay::Frame frame = host.read_frame();
    ASSERT_EQ(frame.width, 1920);
    ASSERT_EQ(frame.height, 1440);
    const auto colours = palette_argb(s);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < frame.argb.size(); ++i) differ += frame.argb[i] != colours[hires->pixels()[i]];
    EXPECT_EQ(differ, 0u);

    // F12's picture: its name as said, and its size.
    const auto shot = [&](const std::string& name) {
        testing::internal::CaptureStdout();
        push_key(SDLK_F12);
        host.frame_boundary();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Screenshot " + name + "\n");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, (folder.path() / name).c_str())) return std::pair(0u, 0u);
        const std::pair size(image.width, image.height);
        png_image_free(&image);
        return size;
    };
    EXPECT_EQ(shot("shot-0001.png"), std::pair(1920u, 1440u));
    // A 320 x 200 screen's hi-res picture (1920 x 1200) at 4:3, as shown.
    s.set_mode(ScreenMode::low);
    s.draw_line(10, 20, 300, 150, 2);
    host.frame_boundary();
    EXPECT_EQ(shot("shot-0002.png"), std::pair(1920u, 1440u));
    draw_fine_picture();

    // Smaller: the picture starts again from the surface in blocks of 2 (the
    // size's event is taken at one boundary, the picture refitted by the next).
    SDL_SetWindowSize(host.display().window(), 1280, 960);
    host.frame_boundary();
    host.frame_boundary();
    ASSERT_EQ(hires->factor(), 2);
    frame = host.read_frame();
    ASSERT_EQ(frame.width, 1280);
    differ = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            differ += frame.argb[static_cast<std::size_t>(y * 1280 + x)] !=
                      colours[s.pixels()[static_cast<std::size_t>(y / 2 * 640 + x / 2)]];
    EXPECT_EQ(differ, 0u);
}

// With --hires a picture is presented when either picture changed: a line
// drawn again on the same course is not presented again; one moved by a
// third of a pixel, where the game's pixels stay the same and only the
// hi-res picture differs, is.
TEST_F(WindowTest, HiresPresentsWhenEitherPictureChanged) {
    WindowOptions options;
    options.hires = true;
    options.window_scale = 3;
    WindowHost host(options);
    Surface& s = host.surface();
    s.set_mode(ScreenMode::high);
    const auto draw = [&](float y) {
        s.fill_box(0, 0, 639, 479, 0);
        s.draw_line(10, y, 300, y, 14);
    };
    draw(100);
    for (int i = 0; i < 3; ++i) host.frame_boundary();  // the window's first events are taken
    const std::uint64_t first = host.display().presents();
    const std::vector<std::uint8_t> game(s.pixels(), s.pixels() + 640 * 480);
    for (int i = 0; i < 5; ++i) {
        draw(100);
        host.frame_boundary();
    }
    EXPECT_EQ(host.display().presents(), first) << "the same picture was presented again";
    draw(100.34f);
    ASSERT_TRUE(std::equal(game.begin(), game.end(), s.pixels())) << "the game's pixels changed";
    host.frame_boundary();
    EXPECT_EQ(host.display().presents(), first + 1) << "the hi-res picture changed alone";
    draw(100.34f);
    host.frame_boundary();
    EXPECT_EQ(host.display().presents(), first + 1);
    s.plot_pixel(600, 400, 9);
    host.frame_boundary();
    EXPECT_EQ(host.display().presents(), first + 2) << "a pixel";
}

TEST_F(WindowHostTest, WithoutHiresTheSurfaceHasNoMirror) { EXPECT_EQ(host.surface().mirror(), nullptr); }

// With no display to reach, SDL would fall back on a driver that shows
// nothing: the game says so and ends instead of running unseen.
TEST(WindowHost, WithoutADisplayTheGameSaysSoAndEnds) {
    if (access("/dev/dri", F_OK) == 0) GTEST_SKIP() << "a console display (/dev/dri) may be reachable here";
    GameFolder folder;
    ChildProcess game(
        "VT_M", {"--no-sound"},
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    const RunResult end = game.finish({}, std::chrono::seconds(60));
    EXPECT_EQ(end.status, 1) << end.err;
    EXPECT_NE(end.err.find("no display was found"), std::string::npos) << end.err;
}

// The window host opens and closes cleanly under a virtual X server.
TEST(WindowHost, OpensAndClosesUnderXvfb) {
    if (!test::XvfbServer::installed() || access("/usr/bin/xwininfo", X_OK) != 0)
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    GameFolder folder;
    const test::XvfbServer server(1024, 768);
    ASSERT_TRUE(server.started()) << "Xvfb gave no display";
    const std::string& display = server.display();

    ChildProcess game(
        "VT_M", {"--seed", "1"},
        {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    // The window carries the game's class.
    EXPECT_TRUE(test::wait_until([&] {
        const RunResult windows =
            ChildProcess("/usr/bin/xwininfo", {"-root", "-tree"}, {"DISPLAY=" + display}).finish();
        return windows.out.find("(\"vx\" \"vx\")") != std::string::npos;
    })) << "no window of class vx";
    game.signal(SIGTERM);  // SDL turns it into a quit event, as closing the window does
    const RunResult end = game.finish();
    EXPECT_EQ(end.status, 0) << end.err;
}

}  // namespace
}  // namespace vx
