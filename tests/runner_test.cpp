// The headless host and its script language, driven through a small probe
// program that draws, waits ticks, reads keys, mouse and joystick, plays
// sounds and hands over; and the executables' host options.
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "host_headless.h"
#include "mission_file.h"
#include "test_support.h"

namespace vx {
namespace {

using test::lines_of;
using test::read_file;

using test::ChildProcess;
using test::GameFolder;
using test::RunResult;

// Draws a marker, then on every tick records what the machine reports and
// acts on the key it reads: n hands over, q returns, f is fatal, s plays
// sounds, j queries the joystick buttons, r runs 35 unpaced frames.
class Probe : public Program {
public:
    // The mode and the hand-over name are only stored here. The screen changes when run starts, so
    // the mode switch belongs to the program's run and not to its construction.
    Probe(Host& host, std::string next, ScreenMode mode) : Program(host), next_(std::move(next)), mode_(mode) {}

    // Everything is drawn before the first wait_tick, so a script command read at the first
    // boundary already finds the marker and the text on the screen.
    void run() override {
        screen.set_mode(mode_);
        screen.set_palette_rgb(4, 63, 32, 0);
        screen.fill_box(0, 0, 9, 9, 4);
        screen.set_text_cursor(3, 2);
        screen.print_text("PROBE", false);
        // Taken once, before any tick, so it is the first number of the program's sequence
        // whatever the script does later.
        first_random_ = random_unit();
        for (;;) {
            wait_tick();
            // The count goes up after wait_tick returns, while script commands run at the boundary
            // inside that call. A `world` as the first command therefore prints 0, and after `run
            // 7` it prints 7.
            ++ticks_waited_;
            const MouseReading m = host.mouse();
            mouse_ = m;
            // This counts ticks on which button 1 alone is down, not presses. A button held for
            // three ticks would count 3, so a count of 1 shows that it was held for a single tick.
            // Buttons 3 (both held) does not count.
            if (m.buttons == 1) ++clicks_;
            for (int i = 0; i < 4; ++i) axes_[i] = joystick_axis(i);
            const std::string key = poll_key();
            // An empty string means no key was waiting. A key of one zero byte is not empty, so
            // `key code 0` still gets recorded.
            if (key.empty()) continue;
            // Keys are joined by commas and the bytes of one key by dots: 'b' followed by UP gives
            // "98,0.72".
            if (!keys_.empty()) keys_ += ",";
            for (std::size_t i = 0; i < key.size(); ++i) {
                if (i) keys_ += '.';
                // Without the cast a byte of 128 or more would print as a negative number where
                // char is signed; code 200 has to print as 200.
                keys_ += std::to_string(static_cast<unsigned char>(key[i]));
            }
            if (key == "n") start_program(next_);
            if (key == "q") return;
            if (key == "f") fatal("PROBE.DAT: broken");
            if (key == "s") {
                // One call of each kind, so the test can see which of them `sounds` reports. The
                // two rates differ (8000 and 8064.5) to show which one goes into the report.
                host.fm_effect_started(2);
                host.opl_write(0xB0, 0x31);
                host.play_samples("S.WAV", 8000, 8064.5, {1, 2, 3});
            }
            if (key == "j") {
                // Cleared first, so the text holds the answers of the last j key only.
                buttons_.clear();
                // The order is pressed-1, held-1, pressed-2, held-2. Asking for a pressed state
                // uses it up, so a second j with button 1 still down reads 0100 after 1100.
                for (int n : {0, 1, 4, 5}) buttons_ += joystick_button(n) ? "1" : "0";
            }
            if (key == "r")
                for (int i = 0; i < 35; ++i) host.frame_boundary();
        }
    }

    // One `name value` line for each item, the form that value_of looks for. An empty value still
    // leaves the name and its space, which value_of reads as an empty text and not as a missing
    // line.
    void dump_world(std::ostream& out) const override {
        out << "keys " << keys_ << '\n'
            << "mouse " << mouse_.x << ' ' << mouse_.y << ' ' << mouse_.buttons << '\n'
            << "clicks " << clicks_ << '\n'
            << "axes " << axes_[0] << ' ' << axes_[1] << ' ' << axes_[2] << ' ' << axes_[3] << '\n'
            << "joybuttons " << buttons_ << '\n'
            << "ticks_waited " << ticks_waited_ << '\n'
            << "random " << first_random_ << '\n';
    }

private:
    std::string next_;
    ScreenMode mode_;
    std::string keys_;
    MouseReading mouse_;
    int clicks_ = 0;
    int axes_[4] = {};
    std::string buttons_;
    int ticks_waited_ = 0;
    float first_random_ = 0;
};

// A hands over to B (640 x 480), B back to A; C hands over to a name that
// does not exist.
std::unique_ptr<Program> probe_factory(const std::string& name, Host& host) {
    // The mode differs between A and B, so each hand-over between them is also a switch of screen
    // mode. For an unknown name the null result becomes "Program not found" and exit status 1.
    if (name == "A") return std::make_unique<Probe>(host, "B", ScreenMode::low);
    if (name == "B") return std::make_unique<Probe>(host, "A", ScreenMode::high);
    if (name == "C") return std::make_unique<Probe>(host, "MISSING", ScreenMode::low);
    return nullptr;
}

// Runs a whole session inside the test process: the script comes from a string, and both output
// streams are caught in strings. It returns when the script or the system has ended.
RunResult run_probe(const std::string& script, HeadlessOptions options = {}, const std::string& first = "A") {
    std::istringstream in(script);
    std::ostringstream out, err;
    RunResult result;
    result.status = run_headless(in, out, err, options, first, probe_factory);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Value of the last `name value` line of the output.
std::string value_of(const std::string& out, const std::string& name) {
    // This stands for a line that never came, so a missing line can be told from one with an empty
    // value.
    std::string value = "(none)";
    // The loop does not stop at the first match: a later `world` in the same script replaces the
    // value of an earlier one.
    for (const std::string& line : lines_of(out))
        if (line.starts_with(name + " ")) value = line.substr(name.size() + 1);
        else if (line == name) value = "";
    return value;
}

// Each run in a folder of its own: the system takes the folder's lock.
class HeadlessRunner : public ::testing::Test {
protected:
    // This is also the working folder, so relative names such as "shots" land in it. The runs of
    // one test share it one after the other, which works because each has ended before the next
    // starts.
    GameFolder folder;
};

// The probe records the bytes that poll_key returned. Cursor and function keys are two bytes, a
// zero and then the scan code, so UP is 0.72. The last rows cover what the script reader does with
// the line: leading blanks and tabs are skipped, a blank inside the typed text is a key, and text
// after # is dropped.
TEST_F(HeadlessRunner, KeysArriveAsThePollKeyTextsTheyName) {
    const struct {
        const char* command;
        const char* keys;
    } cases[] = {
        {"key a", "97"},
        {"key Z", "90"},
        {"key ENTER", "13"},
        {"key ESC", "27"},
        {"key BACKSPACE", "8"},
        {"key TAB", "9"},
        {"key SPACE", "32"},
        {"key UP", "0.72"},
        {"key DOWN", "0.80"},
        {"key LEFT", "0.75"},
        {"key RIGHT", "0.77"},
        {"key F1", "0.59"},
        {"key F10", "0.68"},
        {"key code 200", "200"},
        {"key code 0", "0"},
        {"type Ab 1", "65,98,32,49"},
        {"  type bob", "98,111,98"},
        {"\ttype\t x", "120"},
        {"key 7 # a comment", "55"},
    };
    for (const auto& c : cases) {
        // Typed text arrives one key a tick, so "Ab 1" needs four ticks; ten leave room for each
        // case.
        const RunResult r = run_probe(std::string(c.command) + "\nrun 10\nworld\n");
        EXPECT_EQ(r.status, 0) << c.command << r.err;
        EXPECT_EQ(value_of(r.out, "keys"), c.keys) << c.command;
    }
}

TEST_F(HeadlessRunner, BadCommandsAreScriptErrorsNamingTheLine) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"bogus", "unknown command 'bogus'"},
        {"key NOPE", "key"},
        {"key F11", "key"},
        {"key code 256", "key"},
        {"key", "key"},
        {"run x", "run: bad argument 'x'"},
        {"run -1", "run: bad argument"},
        {"run", "run: wrong number of arguments"},
        {"buttons 8", "buttons: bad argument"},
        {"mouse 1", "mouse: wrong number"},
        {"mouse a 2", "mouse: bad argument"},
        {"click 5", "click: wrong number"},
        {"joystick 1", "joystick: wrong number"},
        {"joybutton 3 down", "joybutton: bad argument"},
        {"joybutton 1 sideways", "joybutton: bad argument"},
        {"type", "type: no text"},
        {"expect B", "expect B: running A"},
        {"until B 3", "until B: still running A"},
        {"until B 0", "until B: still running A"},
        {"until", "until: wrong number"},
        {"program extra", "program: wrong number"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_probe(std::string("# probe\n\nrun 1\n") + c.command + "\nprogram\n");
        EXPECT_EQ(r.status, 2) << c.command;
        EXPECT_NE(r.err.find(std::string("script line 4: ") + c.message), std::string::npos)
            << c.command << ": " << r.err;
        // `program` would print A on a line of its own. The line "started A" does not match,
        // because there the A follows a space and not a line break.
        EXPECT_EQ(r.out.find("\nA\n"), std::string::npos) << "a command after the error ran: " << c.command;
    }
}

// Status 0 is a script that ended, `quit`, or a program that returned; 1 is a fatal error of the
// program or a program not found; 2 is an error in the script. The `bogus` lines after `quit` and
// after key q show that nothing more is read once the run has ended.
TEST_F(HeadlessRunner, ExitStatusOfEachWayTheSystemEnds) {
    const struct {
        const char* first;
        const char* script;
        int status;
        const char* err;
    } cases[] = {
        {"A", "", 0, ""},
        {"A", "run 5\n", 0, ""},
        {"A", "quit\nbogus\n", 0, ""},
        {"A", "key q\nrun 10\nbogus\n", 0, ""},  // the program returned: the system ended
        {"A", "key f\nrun 10\n", 1, "PROBE.DAT: broken\n"},
        {"C", "key n\nrun 10\n", 1, "Program not found: MISSING\n"},
        {"NOWHERE", "", 1, "Program not found: NOWHERE\n"},
        {"A", "bogus\n", 2, "script line 1: unknown command 'bogus'\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_probe(c.script, {}, c.first);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.err, c.err) << c.script;
    }
}

TEST_F(HeadlessRunner, HandOverStartsTheNextProgramAndUntilWaitsForIt) {
    // The host writes the "started" lines and `program` writes the bare names. The first `until A`
    // is met at once, while `until B 5` allows the hand-over up to five boundaries.
    const RunResult r = run_probe("program\nuntil A\nkey n\nuntil B 5\nprogram\nexpect B\nkey n\nuntil A\nprogram\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "started A\nA\nstarted B\nB\nstarted A\nA\n");
}

TEST_F(HeadlessRunner, RunAndUntilCountFrameBoundaries) {
    // The first command is read at the first boundary, after one tick.
    const RunResult r = run_probe("world\nrun 7\nworld\nuntil A\nworld\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> waited;
    for (const std::string& line : lines_of(r.out))
        if (line.starts_with("ticks_waited ")) waited.push_back(line.substr(13));
    // `run 7` takes seven boundaries. `until A` takes none, because A is already running, so the
    // last two counts are equal.
    EXPECT_EQ(waited, (std::vector<std::string>{"0", "7", "7"}));
}

TEST_F(HeadlessRunner, MouseButtonsAndClick) {
    // The horizontal range goes up to 639 even in the 320-wide mode, so 639 passes unchanged here.
    RunResult r = run_probe("mouse 639 199\nbuttons 3\nrun 1\nworld\n");
    EXPECT_EQ(value_of(r.out, "mouse"), "639 199 3");
    EXPECT_EQ(value_of(r.out, "clicks"), "0");  // two buttons held are not a click
    // Beyond the driver's range, the reading is held to it (320 x 200: y up to 199).
    for (const auto& [given, read] : {std::pair{"1000 -10", "639 0 0"}, std::pair{"-5 500", "0 199 0"}})
        EXPECT_EQ(value_of(run_probe(std::string("mouse ") + given + "\nrun 1\nworld\n").out, "mouse"), read) << given;

    // A click holds button 1 for exactly one boundary and then releases it.
    r = run_probe("click 120 40\nworld\nrun 3\nworld\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value_of(r.out, "mouse"), "120 40 0");
    EXPECT_EQ(value_of(r.out, "clicks"), "1");
    // The click takes two boundaries, one for the press and one for the release, so the first
    // `world` sees 2 ticks and `run 3` brings the count to 5.
    EXPECT_EQ(value_of(r.out, "ticks_waited"), "5");
}

TEST_F(HeadlessRunner, JoystickAxesAndLatchedButtons) {
    const struct {
        const char* script;
        const char* axes;
        const char* buttons;  // pressed-1, held-1, pressed-2, held-2
    } cases[] = {
        {"run 1\n", "0 0 0 0", ""},
        {"joystick 100 120\nrun 1\n", "100 120 0 0", ""},
        {"joystick 100 120\njoystick none\nrun 1\n", "0 0 0 0", ""},
        {"joybutton 1 down\nkey j\nrun 2\n", "0 0 0 0", "1100"},
        {"joybutton 1 down\nkey j\nrun 2\nkey j\nrun 2\n", "0 0 0 0", "0100"},
        {"joybutton 2 down\njoybutton 2 up\nkey j\nrun 2\n", "0 0 0 0", "0010"},
        {"joybutton 2 down\nkey j\nrun 2\njoybutton 2 up\nkey j\nrun 2\n", "0 0 0 0", "0000"},
    };
    // A press is latched until it is read. Button 2 going down and up before the read still gives
    // 0010, pressed but not held. Once the latch has been read and the button released, both
    // answers are 0.
    for (const auto& c : cases) {
        const RunResult r = run_probe(std::string(c.script) + "world\n");
        EXPECT_EQ(r.status, 0) << c.script << r.err;
        EXPECT_EQ(value_of(r.out, "axes"), c.axes) << c.script;
        EXPECT_EQ(value_of(r.out, "joybuttons"), c.buttons) << c.script;
    }
}

TEST_F(HeadlessRunner, SoundsReportsEachSoundOnce) {
    const RunResult r = run_probe("sounds\nkey s\nrun 2\nsounds\nsounds\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each `sounds` lists what has started since the one before and closes with a dot, so the
    // first and the last answers are a dot alone. The register write is not a sound of its own and
    // gets no line.
    EXPECT_EQ(r.out, "started A\n.\nfm 2\nwav S.WAV 8000\n.\n.\n");
}

TEST_F(HeadlessRunner, SeedGivesTheSameSequenceAtEveryStart) {
    HeadlessOptions seeded;
    seeded.seed = 12345;
    const RunResult first = run_probe("world\n", seeded);
    // A generator of the test's own with the same seed gives the expected number. It is printed
    // through a stream just as dump_world prints it, so both are rounded to the same digits.
    Random expected(12345);
    EXPECT_EQ(value_of(first.out, "random"), (std::ostringstream() << expected.next()).str());
    // B starts the sequence again from the seed instead of going on where A stopped, so its first
    // number equals A's.
    const RunResult handed_over = run_probe("key n\nuntil B\nworld\n", seeded);
    EXPECT_EQ(value_of(handed_over.out, "random"), value_of(first.out, "random"));
}

// --- the host's own records and clock

TEST(HeadlessHost, ClockStartsAtTenAndAdvancesByTicksAndFrames) {
    // Long enough to outlast the 386 boundaries below; a script that came to its end would end the
    // run in the middle of the test.
    std::istringstream script("run 1000\n");
    std::ostringstream out, err;
    HeadlessHost host(script, out, err);
    EXPECT_EQ(host.clock_ticks(), 655434);  // 10:00:00
    // Ten hours do not fall on a whole tick, and the clock starts on the tick just after. The
    // tolerance is a little more than one tick, which is about 0.055 s.
    EXPECT_NEAR(clock_seconds_of(host.clock_ticks()), 36000.0f, 0.06f);
    host.wait_tick();
    EXPECT_EQ(host.clock_ticks(), 655435);
    // 35 unpaced frames are one second: 18.2 ticks.
    const std::int64_t start = host.clock_ticks();
    for (int i = 0; i < 35; ++i) host.frame_boundary();
    EXPECT_EQ(host.clock_ticks() - start, 18);
    // The fraction of a tick left over is carried along: 385 frames give 200 ticks, where dropping
    // it after each second would give 11 x 18 = 198.
    for (int i = 0; i < 350; ++i) host.frame_boundary();
    EXPECT_EQ(host.clock_ticks() - start, 200);  // 11 s = 200.3 ticks
    // A waited tick and an unpaced frame each count as one boundary, although they move the clock
    // by different amounts.
    EXPECT_EQ(host.boundary_count(), 1 + 35 + 350);
}

TEST(HeadlessHost, ClockWrapsAtMidnight) {
    std::istringstream script("run 10\n");
    std::ostringstream out, err;
    HeadlessOptions options;
    // The last tick of the day; ticks_per_day itself is never a reading, since the next tick gives
    // 0.
    options.start_ticks = ticks_per_day - 1;
    HeadlessHost host(script, out, err, options);
    EXPECT_EQ(host.clock_ticks(), ticks_per_day - 1);
    host.wait_tick();
    EXPECT_EQ(host.clock_ticks(), 0);
}

TEST(HeadlessHost, RecordsSoundsAndRegisterWrites) {
    std::istringstream script("");
    std::ostringstream out, err;
    HeadlessHost host(script, out, err);
    host.fm_effect_started(7);
    host.opl_write(0x20, 0x01);
    host.opl_write(0xB0, 0x32);
    // The event line carries the named rate, 11000, while last_playback_rate keeps the exact one,
    // 11111.1.
    host.play_samples("EXP.WAV", 11000, 11111.1, {128, 200, 7});
    EXPECT_EQ(host.sound_events(), (std::vector<std::string>{"fm 7", "wav EXP.WAV 11000"}));
    EXPECT_EQ(host.opl_writes(), (std::vector<std::pair<int, int>>{{0x20, 0x01}, {0xB0, 0x32}}));
    EXPECT_EQ(host.last_samples(), (std::vector<std::uint8_t>{128, 200, 7}));
    EXPECT_DOUBLE_EQ(host.last_playback_rate(), 11111.1);
    // No boundary passes between the start of the sound and this check, so the sound cannot have
    // run out.
    EXPECT_TRUE(host.samples_playing());
    host.stop_samples();
    EXPECT_FALSE(host.samples_playing());
}

TEST(HeadlessHost, BlasterIsTheEnvironmentsOrTheDefault) {
    const char* saved = getenv("BLASTER");
    // The value is copied because changing the environment may invalidate the text that getenv
    // returned. After that the pointer serves only to tell whether the variable was set.
    const std::string saved_value = saved ? saved : "";
    std::istringstream script("");
    std::ostringstream out, err;
    // The same host is asked after each change below, so the answer has to come from the
    // environment at the time of the call and not from when the host was made.
    HeadlessHost host(script, out, err);
    unsetenv("BLASTER");
    EXPECT_EQ(host.blaster(), "A220 I5 D1 T4");
    // A variable that is set but empty counts as set: the default is for a missing one only.
    setenv("BLASTER", "", 1);
    EXPECT_EQ(host.blaster(), "");
    setenv("BLASTER", "A240 D3", 1);
    EXPECT_EQ(host.blaster(), "A240 D3");
    // Put back as it was, including not being set at all, so that tests run later in this process
    // see the same environment.
    if (saved) setenv("BLASTER", saved_value.c_str(), 1);
    else unsetenv("BLASTER");
}

// --- pictures and text

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // The position is not checked, so callers compare the size first. Pixels lie row by row, three
    // bytes each: (9, 9) in a picture 320 wide starts at byte 3 x (9 x 320 + 9) = 8667.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i =
            3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// A file that cannot be opened or decoded gives a picture of size 0 x 0, because the size is
// filled in only after the last step has succeeded. The tests then fail on the size.
Picture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // Set between the two reading calls: it makes libpng deliver three 8-bit values for each
    // pixel, whatever the file stores. The buffer size on the next line depends on it.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

TEST_F(HeadlessRunner, ScreenshotIsThePictureAtTheSurfacesSizeWithItsPalette) {
    // The folder has to exist before the run; the last case below shows that a missing one makes
    // the screenshot fail.
    std::filesystem::create_directory("shots");
    HeadlessOptions options;
    options.out_dir = "shots";
    const RunResult r = run_probe("screenshot low.png\nkey n\nuntil B\nscreenshot high.png\n", options);
    ASSERT_EQ(r.status, 0) << r.err;

    const Picture low = read_png("shots/low.png");
    ASSERT_EQ(low.width, 320);
    ASSERT_EQ(low.height, 200);
    EXPECT_EQ(low.at(0, 0), (std::array<int, 3>{255, 130, 0}));  // 63, 32, 0 scaled to 8 bits
    EXPECT_EQ(low.at(9, 9), (std::array<int, 3>{255, 130, 0}));
    // The box includes its corner at (9, 9), so (10, 10) is the first pixel of the diagonal
    // outside it.
    EXPECT_EQ(low.at(10, 10), (std::array<int, 3>{0, 0, 0}));

    const Picture high = read_png("shots/high.png");
    ASSERT_EQ(high.width, 640);
    ASSERT_EQ(high.height, 480);
    EXPECT_EQ(high.at(5, 5), (std::array<int, 3>{255, 130, 0}));
    EXPECT_EQ(high.at(639, 479), (std::array<int, 3>{0, 0, 0}));

    // There is no folder "nowhere" inside "shots". A picture that cannot be written counts as a
    // script error, hence status 2.
    const RunResult failed = run_probe("screenshot nowhere/x.png\n", options);
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find("screenshot: "), std::string::npos);
}

TEST_F(HeadlessRunner, HiresScreenshotIsTheMirroredPictureOfEachMode) {
    std::filesystem::create_directory("shots");
    HeadlessOptions options;
    options.out_dir = "shots";
    // From the start, across the hand-over's mode switch.
    const RunResult r =
        run_probe("hires 3\nscreenshot low.png hires 3\nkey n\nuntil B\nscreenshot high.png hires 3\n", options);
    ASSERT_EQ(r.status, 0) << r.err;
    // The expected sizes are three times each mode's own: 320 x 200 gives 960 x 600, and 640 x 480
    // gives 1920 x 1440. B's picture comes without a second `hires` command, so the setting has to
    // survive the hand-over.
    for (const auto& [name, width, height] : {std::tuple{"low", 960, 600}, std::tuple{"high", 1920, 1440}}) {
        SCOPED_TRACE(name);
        const Picture p = read_png(std::string("shots/") + name + ".png");
        ASSERT_EQ(p.width, width);
        ASSERT_EQ(p.height, height);
        EXPECT_EQ(p.at(29, 29), (std::array<int, 3>{255, 130, 0}));  // the marker 0..9 in blocks of 3
        EXPECT_EQ(p.at(30, 30), (std::array<int, 3>{0, 0, 0}));
    }

    // Started later: rebuilt from the surface, at its own factor.
    const RunResult later = run_probe("run 2\nhires 2\nscreenshot later.png hires 2\n", options);
    ASSERT_EQ(later.status, 0) << later.err;
    const Picture p = read_png("shots/later.png");
    EXPECT_EQ(p.width, 640);
    // At factor 2 the marker's last pixel, 9, covers 18 and 19, and pixel 10 starts at 20.
    EXPECT_EQ(p.at(19, 19), (std::array<int, 3>{255, 130, 0}));
    EXPECT_EQ(p.at(20, 19), (std::array<int, 3>{0, 0, 0}));

    // The factor asked for must be the one in use: no hi-res picture at all and one at another
    // factor give the same message.
    const struct {
        const char* script;
        const char* message;
    } bad[] = {
        {"screenshot x.png hires 3\n", "no hi-res picture at 3"},
        {"hires 2\nscreenshot x.png hires 3\n", "no hi-res picture at 3"},
        {"screenshot x.png hires\n", "wrong number of arguments"},
        {"screenshot x.png wide 3\n", "wrong number of arguments"},
        {"hires 9\n", "bad argument '9'"},
    };
    for (const auto& c : bad) {
        const RunResult failed = run_probe(c.script, options);
        EXPECT_EQ(failed.status, 2) << c.script;
        EXPECT_NE(failed.err.find(c.message), std::string::npos) << c.script << failed.err;
    }
}

TEST_F(HeadlessRunner, TextShowsTheGridRowByRow) {
    const RunResult r = run_probe("text\ntext grid.txt\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    // The "started" line, 25 rows and the closing dot. The second `text` names a file and adds
    // nothing to the standard output.
    ASSERT_EQ(lines.size(), 1u + 25 + 1);
    EXPECT_EQ(lines[0], "started A");
    EXPECT_EQ(lines[26], ".");
    // With the "started" line at index 0, screen row n is lines[n]. The cursor was set to row 3,
    // column 2, both counted from 1: one blank, five letters and 34 blanks make the 40 columns.
    EXPECT_EQ(lines[3], " PROBE" + std::string(34, ' '));
    for (int row : {2, 4, 25}) EXPECT_EQ(lines[static_cast<std::size_t>(row)], std::string(40, ' ')) << row;
    std::string file_text = folder.read("grid.txt");
    // The file holds the same rows as the answer, without the closing dot: 25 rows of 40
    // characters and a line break, 1025 bytes.
    EXPECT_EQ(file_text, r.out.substr(lines[0].size() + 1, file_text.size()));
    EXPECT_EQ(file_text.size(), 25u * 41);
}

// A script that cannot be read on is not a script that ended: a folder
// opens as a stream, and its first read fails.
TEST_F(HeadlessRunner, AScriptThatCannotBeReadEndsWithStatusTwo) {
    for (const bool header : {true, false}) {
        std::ifstream script(".", std::ios::binary);
        ASSERT_TRUE(script.is_open());
        std::ostringstream out, err;
        HeadlessOptions options;
        options.script_header = header;
        EXPECT_EQ(run_headless(script, out, err, options, "A", probe_factory), 2) << header;
        EXPECT_EQ(err.str(), "cannot read the script after line 0\n") << header;
    }
}

// --- the table of commands

// Each command of the table as its forms are written.
std::vector<std::vector<std::string>> table_usages() {
    std::vector<std::vector<std::string>> usages;
    for (const ScriptCommand& c : HeadlessHost::script_commands()) {
        usages.emplace_back();
        for (const ScriptForm& form : c.forms) usages.back().push_back(c.usage(form));
    }
    return usages;
}

// The rows of the scripting document's table of script commands: the code
// spans of each row's first cell (`joystick X Y [X2 Y2]` / `joystick none`).
std::vector<std::vector<std::string>> document_usages(const std::string& document) {
    std::vector<std::vector<std::string>> usages;
    const std::vector<std::string> lines = lines_of(document);
    auto line = std::find(lines.begin(), lines.end(), "| command | effect |");
    // Without the exact heading and the rule below it the result is an empty list, which then
    // differs from the program's table and fails the test.
    if (line == lines.end() || ++line == lines.end() || *line != "|---|---|") return usages;
    for (++line; line != lines.end() && line->starts_with("| "); ++line) {
        // The cell runs from after the leading "| " to the next " | ". In a row starting "| `seed
        // N` | " that separator is at 10, so the cell is the 8 characters from 2 on.
        const std::string cell = line->substr(2, line->find(" | ") - 2);
        usages.emplace_back();
        // Each pass takes one pair of backquotes and goes on behind the closing one, so the text
        // between two code spans, such as the slash, is left out.
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            usages.back().push_back(cell.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    return usages;
}

TEST(ScriptCommands, TheDocumentsTableWritesEachCommandAsTheTableInItsOrder) {
    const std::string document = read_file(std::filesystem::path(VX_TEST_DIR) / ".." / "docs" / "scripting.md");
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(document_usages(document), table_usages());

    // The check sees a row lost, a form changed and two rows swapped.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = document;
        const std::size_t at = text.find(from);
        return at == std::string::npos ? std::vector<std::vector<std::string>>{}
                                       : document_usages(text.replace(at, from.size(), to));
    };
    const std::string clock = "| `clock T` | the clock reads tick T (0..1573039) from this boundary on |\n";
    const std::string seed = "| `seed N` | the random seed of the next program starts |\n";
    // Replacing the row by itself must give the full table. This shows that the row is found, so
    // the difference on the next line comes from losing it.
    EXPECT_EQ(edited(seed, seed), table_usages());
    EXPECT_NE(edited(seed, ""), table_usages());
    EXPECT_NE(edited("`joybutton N up`", "`joybutton up`"), table_usages());
    EXPECT_NE(edited(clock + seed, seed + clock), table_usages());
}

// --- the executables

TEST(Launcher, HelpListsEveryOptionAndBadOptionsFail) {
    GameFolder folder;
    const RunResult help = test::run_executable("VT_M", {"--help"}, "");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--headless", "--script", "--out", "--seed", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--headless", "--seed", "x1"}, "--seed: not a number"},
        {{"--headless", "--script"}, "--script needs FILE"},
        {{"--script", "s.txt"}, "need --headless"},
        {{"--headless", "--script", "no-such-script.txt"}, "cannot read script"},
    };
    // Wrong options end with status 2, as script errors do, and so does a script file that cannot
    // be opened.
    for (const auto& c : bad) {
        const RunResult r = test::run_executable("VT_M", c.args, "");
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(Launcher, HelpListsEveryScriptCommandInEachOfItsFormsWithWhatItDoes) {
    GameFolder folder;
    const RunResult help = test::run_executable("VX_M", {"--help"}, "");
    ASSERT_EQ(help.status, 0);
    const std::vector<std::string> lines = lines_of(help.out);
    std::size_t count = 0;
    for (const ScriptCommand& c : HeadlessHost::script_commands()) {
        for (const ScriptForm& form : c.forms) {
            ++count;
            const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                // The two blanks after the usage keep a short form from being taken for a longer
                // one that begins with the same words.
                return line.starts_with("  " + c.usage(form) + "  ") && line.ends_with(form.help);
            });
            EXPECT_TRUE(listed) << c.usage(form) << " in\n" << help.out;
        }
    }
    // An empty or shortened table would pass the loops above with little or nothing checked, so a
    // minimum number of forms is asked for.
    EXPECT_GE(count, 24u);
}

TEST(Launcher, HeadlessScriptFileRunsEachExecutableAtItsProgram) {
    GameFolder folder;
    folder.write("s.txt", "program\nquit\n");
    MissionRecord mission;
    mission.craft_at_waypoint[1] = 1;
    write_mission_file(mission);
    for (const char* program : {"VT_M", "VX_M", "ZEK2", "ZEK_D"}) {
        const RunResult r = test::run_executable(program, {"--headless", "--script", "s.txt", "--seed", "3"}, "");
        EXPECT_EQ(r.status, 0) << program << r.err;
        EXPECT_TRUE(r.out.starts_with(std::string("started ") + program + "\n" + program + "\n")) << r.out;
    }
}

// Output that is lost is a failed run: each write to a full disk ends the
// runner with status 2 and a message naming the file, and so does a script
// that is a folder.
TEST(Launcher, WritesThatFailAndUnreadableScriptsEndWithStatusTwo) {
    struct stat full {};
    // The device fails each write for lack of space. It has to be a character device, since an
    // ordinary file of that name would accept the writes and prove nothing.
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full";
    GameFolder folder;
    folder.write("s.txt", "run 5\ntext\n");
    folder.write("text.txt", "run 5\ntext full\n");
    // Used in two ways: as the output folder of the first case and as the unreadable script of the
    // last.
    std::filesystem::create_directory("scripts");
    const std::string executable = std::string(VX_GAME_DIR) + "/VT_M";
    // Command lines of a shell ($0 is the executable), which can also give
    // the runner a full standard output.
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        // No room for a byte more in any file (and the signal of it ignored).
        {"trap '' XFSZ; ulimit -f 0; exec \"$0\" --headless --script text.txt --out scripts",
         "scripts/full: File too large"},
        {"exec \"$0\" --headless --script s.txt --record /dev/full", "VT_M: cannot write /dev/full"},
        {"exec \"$0\" --headless --script s.txt --frame-hashes /dev/full", "VT_M: cannot write /dev/full"},
        {"exec \"$0\" --headless --script s.txt >/dev/full", "cannot write the standard output"},
        {"exec \"$0\" --headless --script scripts", "VT_M: cannot read script scripts"},
    };
    for (const auto& c : cases) {
        // Each command uses exec, so the runner takes the shell's place and the status seen here
        // is the runner's own.
        const RunResult r = ChildProcess("/bin/sh", {"-c", c.command, executable}).finish();
        EXPECT_EQ(r.status, 2) << c.command << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << ": " << r.err;
    }
    // The same runs with room to write end well.
    EXPECT_EQ(ChildProcess(executable, {"--headless", "--script", "s.txt", "--record", "r.txt"}).finish().status, 0);
}

TEST(Launcher, ScriptFromStandardInputIsAnsweredCommandByCommand) {
    GameFolder folder;
    ChildProcess child("VT_M", {"--headless", "--script", "-", "--out", "."});
    EXPECT_EQ(child.read_line(), "started VT_M");
    // Each answer arrives before the next command is sent.
    child.send("program\n");
    EXPECT_EQ(child.read_line(), "VT_M");
    child.send("run 1\nexpect VT_M\nsounds\n");
    // The answer may list any number of sounds before its dot. If the child ends early, read_line
    // gives no value, which also differs from the dot, and the assertion leaves the test instead
    // of looping for ever.
    for (std::optional<std::string> line = child.read_line(); line != "."; line = child.read_line())
        ASSERT_TRUE(line.has_value()) << "no end of the sounds answer";
    // The screenshot writes no answer. Commands are carried out in order, so the reply to
    // `program` shows that the file is finished before the test looks for it.
    child.send("screenshot live.png\nprogram\n");
    EXPECT_EQ(child.read_line(), "VT_M");
    EXPECT_TRUE(folder.exists("live.png"));
    const RunResult end = child.finish("quit\n");
    EXPECT_EQ(end.status, 0) << end.err;
}

}  // namespace
}  // namespace vx
