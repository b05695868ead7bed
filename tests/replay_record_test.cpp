// Session recording: the script the recorder writes, the runner commands a
// recording uses, frame hashes, and whole sessions recorded headless and
// replayed to the same pictures and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "frame_hash.h"
#include "host_headless.h"
#include "programs.h"
#include "session_record.h"
#include "test_support.h"

namespace vx {
namespace {

using test::GameFolder;
using test::RunResult;

// --- the recorder's script

TEST(SessionRecorder, WritesWhatAReplayCannotWorkOutAtTheBoundaryItHoldsFrom) {
    KeyBuffer keys;
    std::ostringstream script;
    {
        SessionRecorder r(script, keys, 1000);
        // Read by the first program's start, before any boundary.
        r.seed_read(7);
        r.blaster_read("A220 I5 D1 T4");
        r.seed_read(7);
        const InputState idle;
        r.boundary(BoundaryKind::tick, "VT_M", 1001, idle);  // 1
        for (const char* key : {"b", "o", "#", "x", "\r", "\xE9"}) keys.push(key);
        keys.push(extended_key(72));
        keys.push(extended_key(90));
        r.boundary(BoundaryKind::tick, "VT_M", 1002, idle);  // 2
        r.boundary(BoundaryKind::tick, "VT_M", 1005, idle);  // 3: a long frame, three ticks on
        r.boundary(BoundaryKind::frame, "VT_M", 1005, idle);  // 4
        r.boundary(BoundaryKind::frame, "VT_M", 1005, idle);  // 5: 2/35 s is more than a tick for a replay
        InputState moved = idle;
        moved.pointer_on_plane = true;
        moved.pointer_x = 10;
        moved.pointer_y = 20;
        moved.buttons = 1;
        r.boundary(BoundaryKind::frame, "VT_M", 1005, moved);  // 6
        r.seed_read(99);  // a hand-over in the frame after boundary 6
        r.boundary(BoundaryKind::tick, "VX_M", 1006, moved);  // 7
        r.pointer_reset();  // the new program's mouse reset: the replay's pointer moves, this one did not
        r.boundary(BoundaryKind::tick, "VX_M", 1007, moved);  // 8
        InputState stick = moved;
        stick.axes = {100, 120, 0, 0};
        r.joystick_pressed(1);  // pressed and released within the frame
        r.boundary(BoundaryKind::tick, "VX_M", 1008, stick);  // 9
        stick.axes = {100, 120, 30, 40};
        stick.joystick_held = {false, true};
        r.joystick_pressed(2);
        r.boundary(BoundaryKind::tick, "VX_M", 1009, stick);  // 10
        stick.axes = {};
        stick.joystick_held = {};
        r.boundary(BoundaryKind::tick, "VX_M", 1010, stick);  // 11: unplugged, its button with it
        for (std::int64_t t = 1011; t <= 1013; ++t) r.boundary(BoundaryKind::tick, "VX_M", t, stick);
    }
    EXPECT_EQ(script.str(),
              "# A recorded session: replay it with --headless --script in a copy of the game folder as it was\n"
              "# when recording began.\n"
              "start-clock 1000\n"
              "seed 7\n"
              "blaster A220 I5 D1 T4\n"
              "expect VT_M\n"
              "run 1\n"
              "type bo\n"
              "key code 35\n"
              "key x\n"
              "key ENTER\n"
              "key code 233\n"
              "key UP\n"
              "key code 0 90\n"
              "run 1\n"
              "clock 1005\n"
              "run 2\n"
              "clock 1005\n"
              "run 1\n"
              "pointer 10 20\n"
              "buttons 1\n"
              "seed 99\n"
              "run 1\n"
              "expect VX_M\n"
              "run 1\n"
              "pointer 10 20\n"
              "run 1\n"
              "joystick 100 120\n"
              "joybutton 1 down\n"
              "joybutton 1 up\n"
              "run 1\n"
              "joystick 100 120 30 40\n"
              "joybutton 2 down\n"
              "run 1\n"
              "joystick none\n"
              // to the boundary after the last one: the session ended on the way
              "run 4\n");
}

// A press that an unplugged stick took with it is not replayed after the
// unplug; a press on a stick plugged in after it is.
TEST(SessionRecorder, PressesAStickTookWithItAreNotReplayed) {
    KeyBuffer keys;
    std::ostringstream script;
    {
        SessionRecorder r(script, keys, 0);
        InputState stick;
        stick.axes = {100, 120, 0, 0};
        r.boundary(BoundaryKind::tick, "ZEK2", 1, stick);
        r.joystick_pressed(1);
        r.joystick_presses_forgotten();
        stick.axes = {};
        r.boundary(BoundaryKind::tick, "ZEK2", 2, stick);
        r.joystick_presses_forgotten();
        r.joystick_pressed(2);
        stick.axes = {90, 90, 0, 0};
        r.boundary(BoundaryKind::tick, "ZEK2", 3, stick);
    }
    const std::string text = script.str();
    EXPECT_NE(text.find("run 1\njoystick none\nrun 1\njoystick 90 90\njoybutton 2 down\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("joybutton 1"), std::string::npos) << text;
}

TEST(SessionRecorder, BlasterTextThatWouldNotReadBackIsWrittenAsCodes) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"A220 I5 D1 T4", "blaster A220 I5 D1 T4"},
        {"", "blaster"},
        {"A220 #5", "blaster-codes 65 50 50 48 32 35 53"},
        {" A220", "blaster-codes 32 65 50 50 48"},
        {"A220\nquit", "blaster-codes 65 50 50 48 10 113 117 105 116"},
    };
    for (const auto& c : cases) {
        KeyBuffer keys;
        std::ostringstream script;
        {
            SessionRecorder r(script, keys, 0);
            r.blaster_read(c.text);
        }
        EXPECT_NE(script.str().find(std::string("\n") + c.line + "\n"), std::string::npos) << script.str();
    }
}

TEST(SessionRecorder, ASessionEndingBeforeItsFirstBoundaryIsTheHeaderAlone) {
    KeyBuffer keys;
    std::ostringstream script;
    {
        SessionRecorder r(script, keys, 42);
        r.seed_read(3);
    }
    EXPECT_TRUE(script.str().ends_with("start-clock 42\nseed 3\n")) << script.str();
    keys.push("a");  // the recorder no longer listens
}

// --- frame hashes

TEST(FrameHash, IsFnv1a64OfThePixelsThenThePalette) {
    Surface s;
    s.set_mode(ScreenMode::low);
    // FNV-1a of the bytes as the documentation gives them, worked out here.
    std::uint64_t expected = 0xcbf29ce484222325ull;
    auto mix = [&](std::uint8_t b) { expected = (expected ^ b) * 0x100000001b3ull; };
    s.plot_pixel(5, 0, 9);
    for (int i = 0; i < 320 * 200; ++i) mix(i == 5 ? 9 : 0);
    for (const Rgb6& c : s.palette()) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
    }
    EXPECT_EQ(frame_hash(s), expected);

    // One pixel, one palette component, or the mode changes the hash.
    const std::uint64_t before = frame_hash(s);
    s.plot_pixel(319, 199, 1);
    const std::uint64_t pixel = frame_hash(s);
    EXPECT_NE(pixel, before);
    s.set_palette_rgb(200, 0, 0, 1);
    EXPECT_NE(frame_hash(s), pixel);
    Surface high;
    high.set_mode(ScreenMode::high);
    Surface low;
    low.set_mode(ScreenMode::low);
    EXPECT_NE(frame_hash(high), frame_hash(low));

    std::ostringstream lines;
    FrameHashLog log(lines);
    log.boundary("VT_M", low);
    log.boundary("ZEK2", high);
    char first[64];
    std::snprintf(first, sizeof first, "1 VT_M %016llx\n", static_cast<unsigned long long>(frame_hash(low)));
    EXPECT_TRUE(lines.str().starts_with(first)) << lines.str();
    EXPECT_NE(lines.str().find("\n2 ZEK2 "), std::string::npos);
}

// --- the runner commands of a recording, on a probe program

// Reads on every tick what a program can read from the host, and acts on
// keys: m switches the mode, r resets the pointer, j asks the joystick
// buttons, b reads BLASTER, n starts the program again.
class ReadingProbe : public Program {
public:
    explicit ReadingProbe(Host& host) : Program(host) {}

    void run() override {
        screen.set_mode(ScreenMode::low);
        random_ = random_unit();
        start_clock_ = host.clock_ticks();
        for (;;) {
            wait_tick();
            mouse_ = host.mouse();
            clock_ = host.clock_ticks();
            for (int n = 0; n < 4; ++n) axes_[n] = joystick_axis(n);
            const std::string key = poll_key();
            if (!key.empty()) {
                if (!keys_.empty()) keys_ += ",";
                for (std::size_t i = 0; i < key.size(); ++i) {
                    if (i) keys_ += '.';
                    keys_ += std::to_string(static_cast<unsigned char>(key[i]));
                }
            }
            if (key == "m") screen.set_mode(screen.mode() == ScreenMode::low ? ScreenMode::high : ScreenMode::low);
            if (key == "r") host.reset_pointer();
            if (key == "j") {
                buttons_.clear();
                for (int n : {0, 1, 4, 5}) buttons_ += joystick_button(n) ? "1" : "0";
            }
            if (key == "b") blaster_ = host.blaster();
            if (key == "n") start_program("R");
        }
    }

    void dump_world(std::ostream& out) const override {
        out << "mouse " << mouse_.x << ' ' << mouse_.y << ' ' << mouse_.buttons << '\n'
            << "clock " << clock_ << '\n'
            << "start_clock " << start_clock_ << '\n'
            << "axes " << axes_[0] << ' ' << axes_[1] << ' ' << axes_[2] << ' ' << axes_[3] << '\n'
            << "joybuttons " << buttons_ << '\n'
            << "keys " << keys_ << '\n'
            << "blaster [" << blaster_ << "]\n"
            << "random " << random_ << '\n';
    }

private:
    MouseReading mouse_;
    std::int64_t clock_ = 0, start_clock_ = 0;
    int axes_[4] = {};
    std::string buttons_, keys_, blaster_;
    float random_ = 0;
};

RunResult run_reading_probe(const std::string& script, HeadlessOptions options = {}) {
    std::istringstream in(script);
    std::ostringstream out, err;
    RunResult result;
    result.status = run_headless(in, out, err, options, "R", [](const std::string& name, Host& host) {
        return name == "R" ? std::make_unique<ReadingProbe>(host) : nullptr;
    });
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::string world_value(const std::string& out, const std::string& name) {
    std::string value = "(none)";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + " ")) value = line.substr(name.size() + 1);
    return value;
}

std::string random_text(std::uint32_t seed) { return (std::ostringstream() << Random(seed).next()).str(); }

// Each run in a folder of its own: the system takes the folder's lock.
class ReplayCommands : public ::testing::Test {
protected:
    GameFolder folder;
};

TEST_F(ReplayCommands, EachReadingIsTheOneTheScriptSet) {
    const struct {
        const char* script;
        const char* name;
        std::string value;
    } cases[] = {
        // the pointer on the 640 x 480 plane reads in the mode of each reading
        {"pointer 639 479\nrun 1\n", "mouse", "639 199 0"},
        {"pointer 639 479\nkey m\nrun 2\n", "mouse", "639 479 0"},
        {"pointer 1 3\nbuttons 5\nrun 1\n", "mouse", "1 1 5"},
        // driver coordinates stay what they are
        {"mouse 100 150\nkey m\nrun 2\n", "mouse", "100 150 0"},
        // a reset goes to the middle of the plane, whatever the mode then
        {"mouse 7 7\nkey m\nrun 1\nkey r\nrun 1\nkey m\nrun 2\n", "mouse", "320 100 0"},
        {"clock 5000\nrun 1\n", "clock", "5000"},
        {"clock 5000\nrun 3\n", "clock", "5002"},
        {"clock 0\nrun 1\n", "clock", "0"},
        {"start-clock 77\n# the setup ends here\nrun 1\n", "start_clock", "77"},
        {"start-clock 77\nrun 1\n", "clock", "78"},
        {"seed 9\nrun 1\n", "random", random_text(9)},
        // a seed later in the script holds from the next program start
        {"seed 9\nrun 1\nseed 10\nrun 1\n", "random", random_text(9)},
        {"seed 9\nrun 1\nseed 10\nkey n\nrun 3\n", "random", random_text(10)},
        {"blaster A240 D3\nkey b\nrun 2\n", "blaster", "[A240 D3]"},
        {"blaster\nkey b\nrun 2\n", "blaster", "[]"},
        {"run 1\nblaster-codes 65 35 66\nkey b\nrun 2\n", "blaster", "[A#B]"},
        {"key code 0 90\nkey code 35\nrun 3\n", "keys", "0.90,35"},
        {"joystick 1 2 3 4\nrun 1\n", "axes", "1 2 3 4"},
        {"joystick 1 2 3 4\njoystick 5 6\nrun 1\n", "axes", "5 6 3 4"},
        // unplugged: no axes, nothing held, an unasked press forgotten
        {"joystick 100 100\njoybutton 1 down\njoystick none\nkey j\nrun 2\n", "joybuttons", "0000"},
        {"joystick 100 100\njoybutton 1 down\nkey j\nrun 2\n", "joybuttons", "1100"},
        {"joystick 100 100\njoybutton 1 down\njoystick none\nkey j\nrun 2\n", "axes", "0 0 0 0"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_reading_probe(std::string(c.script) + "world\n");
        EXPECT_EQ(r.status, 0) << c.script << r.err;
        EXPECT_EQ(world_value(r.out, c.name), c.value) << c.script;
    }
}

TEST_F(ReplayCommands, BadArgumentsAndLateSetupAreScriptErrors) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"start-clock 5", "start-clock: only at the top of a script file"},
        {"clock 1573040", "clock: bad argument"},
        {"clock -1", "clock: bad argument"},
        {"pointer 640 0", "pointer: bad argument"},
        {"pointer 0 480", "pointer: bad argument"},
        {"pointer 1", "pointer: wrong number"},
        {"seed 4294967296", "seed: bad argument"},
        {"seed", "seed: wrong number"},
        {"joystick 1 2 3", "joystick: wrong number"},
        {"blaster-codes 0", "blaster-codes: bad argument"},
        {"key code 1 90", "key: no such key"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_reading_probe(std::string("run 1\n") + c.command + "\n");
        EXPECT_EQ(r.status, 2) << c.command;
        EXPECT_NE(r.err.find(std::string("script line 2: ") + c.message), std::string::npos)
            << c.command << ": " << r.err;
    }
    // A faulty setup line stops the run before the system starts.
    const RunResult r = run_reading_probe("seed x\nrun 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "script line 1: seed: bad argument 'x'\n");
}

TEST_F(ReplayCommands, ScriptReadAsItArrivesHasNoSetupLines) {
    HeadlessOptions live;
    live.script_header = false;
    const RunResult r = run_reading_probe("start-clock 5\n", live);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "started R\n");
    EXPECT_NE(r.err.find("start-clock: only at the top"), std::string::npos) << r.err;
}

// --- whole sessions

struct Session {
    RunResult result;
    std::string script;
    std::string hashes;
    std::map<std::string, std::string> files;
    // Every sound started, and every OPL register write.
    std::vector<std::string> sounds;
    std::vector<std::pair<int, int>> opl_writes;
};

// Runs `script` from VT_M in a fresh game folder with `files` written
// first, recording it.
Session run_recorded(const std::string& script, HeadlessOptions options = {},
                     const std::map<std::string, std::string>& files = {}) {
    GameFolder folder;
    for (const auto& [name, content] : files) folder.write(name, content);
    std::ostringstream record, hashes;
    options.record = &record;
    options.frame_hashes = &hashes;
    Session session;
    std::istringstream in(script);
    std::ostringstream out, err;
    {
        HeadlessHost host(in, out, err, options);
        session.result.status = run_system(host, "VT_M", make_program);
        session.sounds = host.sound_events();
        session.opl_writes = host.opl_writes();
    }
    session.result.out = out.str();
    session.result.err = err.str();
    session.script = record.str();
    session.hashes = hashes.str();
    session.files = test::files_of(folder.path());
    return session;
}

// A new pilot, an instant action launched and abandoned with the pointer
// moved and keys typed in flight, back to the command center and EXIT.
const char* const walk = R"(
run 5
type bob
key BACKSPACE
key b
key ENTER
run 20
click 400 5
until VX_M 50
run 5
click 50 165
run 10
click 50 165
run 10
clock 1000
click 50 195
until ZEK2 100
mouse 300 200
run 30
pointer 500 100
key TAB
run 40
clock 2000
key code 35
run 10
key ESC
run 3
key Y
until VX_M 50
run 5
click 50 5
until VT_M 50
run 20
click 318 14
run 60
)";

TEST(ReplaySession, AReplayOfARecordingShowsTheSameFramesLeavesTheSameFilesAndRecordsTheSame) {
    HeadlessOptions options;
    options.seed = 5;
    const Session original = run_recorded(walk, options);
    ASSERT_EQ(original.result.status, 0) << original.result.err;
    ASSERT_EQ(original.result.out, "started VT_M\nstarted VX_M\nstarted ZEK2\nstarted VX_M\nstarted VT_M\n");
    EXPECT_TRUE(original.files.count("BOB.PLT"));
    EXPECT_NE(original.script.find("\nclock 2000\n"), std::string::npos);
    EXPECT_NE(original.script.find("\nexpect ZEK2\n"), std::string::npos);

    // The replay needs no seed of its own: the script carries it.
    const Session replay = run_recorded(original.script);
    EXPECT_EQ(replay.result.status, 0) << replay.result.err;
    EXPECT_EQ(replay.result.out, original.result.out);
    EXPECT_EQ(replay.hashes, original.hashes);
    EXPECT_EQ(replay.files, original.files);
    EXPECT_EQ(replay.sounds, original.sounds);
    EXPECT_EQ(replay.opl_writes, original.opl_writes);
    EXPECT_GT(original.sounds.size(), 10u);
    EXPECT_EQ(replay.script, original.script);
}

TEST(ReplaySession, AReplayEndsWhereTheRecordingEnded) {
    // The script ran out at a boundary, and a fatal error in a frame: the
    // replay stops at the same boundary, with the same status.
    const std::map<std::string, std::string> missing_campaign_mission = {
        {"PILOT.DAT", "BOB   \r\n"}, {"BOB.PLT", "0\r\n"}, {"BOB.AVE", "-1\r\n"}, {"CURRENT.VTX", " 1010 \r\n"}};
    const struct {
        const char* script;
        std::map<std::string, std::string> files;
        int status;
    } cases[] = {
        {"run 5\ntype ann\nrun 3\n", {}, 0},
        {"run 5\ntype ann\nkey ENTER\nrun 20\nclick 400 5\nrun 2\n", {}, 0},
        {"run 20\nclick 400 5\nuntil VX_M 50\nrun 5\nclick 50 165\nrun 10\nclick 250 165\nrun 10\n",
         missing_campaign_mission, 1},
    };
    for (const auto& c : cases) {
        const Session original = run_recorded(c.script, {}, c.files);
        ASSERT_EQ(original.result.status, c.status) << original.result.err;
        const Session replay = run_recorded(original.script, {}, c.files);
        EXPECT_EQ(replay.result.status, c.status) << replay.result.err;
        EXPECT_EQ(replay.hashes, original.hashes) << c.script;
        EXPECT_EQ(replay.files, original.files) << c.script;
    }
}

TEST(ReplayLauncher, RecordAndFrameHashFilesOfAnExecutable) {
    GameFolder folder;
    const RunResult help = test::run_executable("VT_M", {"--help"}, "");
    for (const char* option : {"--record", "--frame-hashes"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--headless", "--record", "nowhere/session.txt"}, "cannot write nowhere/session.txt"},
        {{"--headless", "--frame-hashes", "nowhere/h.txt"}, "cannot write nowhere/h.txt"},
        {{"--headless", "--frame-hashes"}, "--frame-hashes needs FILE"},
    };
    for (const auto& c : bad) {
        const RunResult r = test::run_executable("VT_M", c.args, "");
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }

    folder.write("s.txt", "run 3\n");
    const RunResult r = test::run_executable(
        "VT_M", {"--headless", "--script", "s.txt", "--record", "r.txt", "--frame-hashes", "h.txt"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(folder.read("r.txt").find("\nexpect VT_M\n"), std::string::npos) << folder.read("r.txt");
    // Boundaries 1 to 4: the script ends at the fourth.
    const std::string hashes = folder.read("h.txt");
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 4) << hashes;
    EXPECT_TRUE(hashes.starts_with("1 VT_M ")) << hashes;
}

}  // namespace
}  // namespace vx
