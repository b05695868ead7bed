// Scripts, recordings and check files come from anyone (a recording is a file
// players share): what a run may write is held to plain names in the output
// folder, what it reads is held to sizes a recording can have, an output is
// never one of its inputs, and a replay's temporary folder goes with it also
// when a signal ends it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "frame_hash.h"
#include "host_headless.h"
#include "recorded_folder.h"
#include "recording_limits.h"
#include "session_record.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

using test::ChildProcess;
using test::GameFolder;
using test::RunResult;
using test::ScratchFolder;

// Every entry below `folder` (links as links), with what it holds.
std::map<std::string, std::string> tree_of(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) tree[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) tree[name] = test::read_file(entry.path());
        else tree[name] = "(other)";
    }
    return tree;
}

// A short program that draws and waits ticks until the script ends.
class Idle : public Program {
public:
    using Program::Program;
    void run() override {
        screen.set_mode(ScreenMode::low);
        screen.set_text_cursor(1, 1);
        screen.print_text("IDLE", false);
        for (;;) wait_tick();
    }
};

std::unique_ptr<Program> idle_factory(const std::string&, Host& host) { return std::make_unique<Idle>(host); }

RunResult run_idle(std::istream& script, HeadlessOptions options = {}) {
    std::ostringstream out, err;
    RunResult result;
    result.status = run_headless(script, out, err, options, "IDLE", idle_factory);
    result.out = out.str();
    result.err = err.str();
    return result;
}

RunResult run_idle(const std::string& script, HeadlessOptions options = {}) {
    std::istringstream in(script);
    return run_idle(in, std::move(options));
}

// A game folder with an output folder "out" in it, and the run's folder
// before the run to compare with.
class ScriptOutput : public ::testing::Test {
protected:
    GameFolder folder{GameFolder::Files::none};
    ScratchFolder outside;
    HeadlessOptions options;

    void SetUp() override {
        fs::create_directory("out");
        options.out_dir = (folder.path() / "out").string();
        // The run's own lock file is there before the tree is compared.
        ASSERT_EQ(run_idle("run 1\n", options).status, 0);
    }
};

// Names a script may not write, for each command that writes a file: each
// is a script error of its line, before anything is written anywhere.
TEST_F(ScriptOutput, NamesThatAreNotPlainOrAreTheGamesOwnAreRefusedBeforeAnythingIsWritten) {
    const std::string absolute = (outside.path() / "abs.txt").string();
    const struct {
        std::string name;
        const char* message;
    } names[] = {
        {absolute, "is not a plain file name"},
        {"../up.txt", "is not a plain file name"},
        {"..", "is not a plain file name"},
        {".", "is not a plain file name"},
        {"sub/x.txt", "is not a plain file name"},
        {"a\\b.txt", "is not a plain file name"},
        {".bashrc", "is not a plain file name"},
        {"bell\x07.txt", "is not a plain file name"},
        {"VX.CFG", "is a file of the game's own"},
        {"vx.cfg", "is a file of the game's own"},
        {"PILOT.DAT", "is a file of the game's own"},
        {"MISSION.DAT", "is a file of the game's own"},
        {"CURRENT.VTX", "is a file of the game's own"},
        {"camp1.vtx", "is a file of the game's own"},
        {"ANN.PLT", "is a file of the game's own"},
        {"pilot.ave", "is a file of the game's own"},
        {"VX.LCK", "is a file of the game's own"},
        {"VORANTEX.sfx", "is a file of the game's own"},
        {"S.WAV", "is a file of the game's own"},
    };
    fs::create_directory("out/sub");
    const auto before = tree_of(folder.path());
    for (const auto& n : names) {
        for (const std::string command : {"text", "screenshot"}) {
            for (const bool hires : {false, true}) {
                if (hires && command == "text") continue;
                const std::string line = command + " " + n.name + (hires ? " hires 2" : "");
                const RunResult r = run_idle(std::string(hires ? "hires 2\n" : "") + "run 2\n" + line + "\n", options);
                SCOPED_TRACE(line);
                EXPECT_EQ(r.status, 2);
                const std::string where = "script line " + std::to_string(hires ? 3 : 2) + ": " + command + ": ";
                EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(n.message), std::string::npos) << r.err;
                // The name's bytes are quoted escaped.
                EXPECT_EQ(r.err.find('\x07'), std::string::npos);
                EXPECT_EQ(tree_of(folder.path()), before);
                EXPECT_FALSE(fs::exists(absolute));
            }
        }
    }
    // Names that are plain, dots inside them too, are written.
    const RunResult r = run_idle("run 2\ntext a..b.txt\nscreenshot shot.PNG\n", options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file("out/a..b.txt"));
    EXPECT_TRUE(fs::is_regular_file("out/shot.PNG"));
}

// What stands in the output folder under the name: a link to a file outside
// (or to nothing), a second name of a file outside, a FIFO, a device's
// folder, a folder. Each is left as it is, and so is the file outside.
TEST_F(ScriptOutput, LinksHardLinksAndOtherFilesInTheNamesPlaceAreLeftAlone) {
    const fs::path victim = outside.path() / "victim.txt";
    std::ofstream(victim) << "the player's own\n";
    const fs::path nowhere = outside.path() / "made.txt";
    fs::create_symlink(victim, "out/link.txt");
    fs::create_symlink(nowhere, "out/dangling.png");
    fs::create_hard_link(victim, "out/hard.txt");
    ASSERT_EQ(::mkfifo("out/fifo.txt", 0644), 0);
    fs::create_directory("out/folder.png");
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"text link.txt", "it is a link, not a file"},
        {"screenshot link.txt", "it is a link, not a file"},
        {"screenshot dangling.png", "it is a link, not a file"},
        {"text hard.txt", "it is a hard link"},
        {"screenshot hard.txt", "it is a hard link"},
        {"text fifo.txt", "not a file"},
        {"screenshot folder.png", ""},
    };
    const auto before = tree_of(folder.path());
    for (const auto& c : cases) {
        const RunResult r = run_idle(std::string("run 2\n") + c.line + "\n", options);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("script line 2: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(test::read_file(victim), "the player's own\n");
        EXPECT_FALSE(fs::exists(nowhere));
        EXPECT_EQ(tree_of(folder.path()), before);
    }
    // A device is not written either: /dev as the output folder.
    HeadlessOptions devices = options;
    devices.out_dir = "/dev";
    const RunResult device = run_idle("run 2\ntext null\n", devices);
    EXPECT_EQ(device.status, 2);
    EXPECT_NE(device.err.find("text: cannot write /dev/null: not a file"), std::string::npos) << device.err;

    // A regular file of its own is replaced whole.
    std::ofstream("out/old.txt") << std::string(2000, 'x');
    ASSERT_EQ(run_idle("run 2\ntext old.txt\n", options).status, 0);
    const std::string text = test::read_file("out/old.txt");
    EXPECT_EQ(text.size(), 25u * 41);
    EXPECT_TRUE(text.starts_with("IDLE"));
}

// The setup lines of a script saved with a byte-order mark are setup lines.
TEST(ScriptSetup, AByteOrderMarkBeforeTheFirstLineIsNotPartOfIt) {
    GameFolder folder(GameFolder::Files::none);
    std::optional<RecordedFolder> carried;
    HeadlessOptions options;
    options.enter_folder = [&](const RecordedFolder& f) {
        carried = f;
        return std::string("entered");
    };
    const RunResult r = run_idle("\xEF\xBB\xBF# recorded\nfile VX.CFG 4\ndata 31323334\nsound S.WAV none\n", options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "entered\n");
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->files.at("VX.CFG"), "1234");
    // A command on the first line, after the mark, too.
    const RunResult program = run_idle("\xEF\xBB\xBFprogram\n");
    EXPECT_EQ(program.status, 0) << program.err;
    EXPECT_EQ(program.out, "started IDLE\nIDLE\n");
}

// An endless stream of bytes with no line end, as /dev/zero gives.
class EndlessLine : public std::streambuf {
protected:
    int_type underflow() override {
        std::fill(std::begin(block_), std::end(block_), 'x');
        setg(block_, block_, block_ + sizeof block_);
        return 'x';
    }

private:
    char block_[4096];
};

// What a script and a check file may hold: no more than the recorder writes.
TEST(RecordingLimits, ReadersRefuseWhatIsLargerThanAnyRecording) {
    GameFolder folder(GameFolder::Files::none);
    const struct {
        std::string script;
        std::string message;
    } cases[] = {
        {"file A.PLT " + std::to_string(max_carried_file_bytes + 1) + "\n",
         "script line 1: file: A.PLT is larger than 4 MiB"},
        {"file A.PLT 99999999999\n", "script line 1: file: bad argument"},
        {std::string(max_script_line_bytes + 1, 'x') + "\n", "script line 1: longer than 1 MiB"},
        {"run 1\n" + std::string(max_script_line_bytes + 1, 'x'), "script line 2: longer than 1 MiB"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_idle(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 200);
    }
    // A line that never ends is refused at the limit, not read on.
    EndlessLine endless;
    std::istream stream(&endless);
    const RunResult r = run_idle(stream);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script line 1: longer than 1 MiB, the longest line a script may have\n");

    // A check file's line is cut off where no frame-hash line reaches, and
    // its bytes are quoted escaped.
    Surface surface;
    for (const std::string& line : {std::string(10000, 'y'), std::string("1 VT_M \x1b[2J")}) {
        std::istringstream check(line + "\n");
        FrameHashCheck frames(check);
        const std::string difference = frames.boundary("VT_M", surface);
        EXPECT_LT(difference.size(), max_frame_hash_line_bytes + 200) << difference;
        EXPECT_EQ(difference.find('\x1b'), std::string::npos) << difference;
    }
    std::istringstream check("1 VT_M \x1b[2J\n");
    EXPECT_NE(FrameHashCheck(check).boundary("VT_M", surface).find("\"1 VT_M \\x1b[2J\""), std::string::npos);
}

// The recorder refuses a folder a replay could not carry, and stops a
// recording before the size a replay reads: what it wrote replays.
TEST(RecordingLimits, TheRecorderWritesNothingAReplayWouldRefuse) {
    GameFolder folder(GameFolder::Files::none);
    const auto sparse = [](const std::string& name, std::uintmax_t size) {
        std::ofstream(name, std::ios::binary).close();
        fs::resize_file(name, size);
    };
    std::ostringstream record;
    HeadlessOptions options;
    options.record = &record;
    sparse("BIG.PLT", max_carried_file_bytes + 1);
    RunResult r = run_idle("run 1\n", options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "cannot record: BIG.PLT is larger than 4 MiB, the most a recording carries of one file\n");
    fs::remove("BIG.PLT");
    for (int i = 0; i < 17; ++i) sparse("P" + std::to_string(i) + ".PLT", max_carried_file_bytes);
    r = run_idle("run 1\n", options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot record: the game files come to more than 64 MiB"), std::string::npos) << r.err;
    for (int i = 0; i < 17; ++i) fs::remove("P" + std::to_string(i) + ".PLT");

    // A recording that fills up ends where it has room, and replays.
    constexpr std::size_t most = 3000;
    std::ostringstream script;
    {
        KeyBuffer keys;
        SessionRecorder recorder(script, keys, 1000, nullptr, most);
        InputState input;
        input.pointer_on_plane = true;
        for (int i = 0; i < 1000; ++i) {
            input.pointer_x = i % 640;
            recorder.boundary(BoundaryKind::tick, "IDLE", 1001 + i, input);
        }
    }
    const std::string text = script.str();
    EXPECT_LE(text.size(), most);
    EXPECT_GT(text.size(), most - 200);
    EXPECT_TRUE(text.ends_with("# The recording ends here: it reached the largest size a recording may have.\n"))
        << text.substr(text.size() - 200);
    r = run_idle(text);
    EXPECT_EQ(r.status, 0) << r.err;
}

// An output that is an input would be emptied before it is read: refused,
// with the input as it was. A link is the file it names.
TEST(SessionFiles, AnOutputNamingAnInputIsRefused) {
    GameFolder folder;
    folder.write("s.txt", "run 5\n");
    folder.write("h.txt", "1 VT_M 0000000000000000\n");
    fs::create_symlink("s.txt", "alias.txt");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--headless", "--script", "s.txt", "--record", "s.txt"}, "--record names the file that --script names"},
        {{"--headless", "--script", "s.txt", "--record", "alias.txt"}, "--record names the file that --script names"},
        {{"--headless", "--script", "s.txt", "--frame-hashes", "./s.txt"},
         "--frame-hashes names the file that --script names"},
        {{"--headless", "--script", "s.txt", "--check", "h.txt", "--frame-hashes", "h.txt"},
         "--frame-hashes names the file that --check names"},
        {{"--headless", "--script", "s.txt", "--record", "r.txt", "--frame-hashes", "r.txt"},
         "--frame-hashes names the file that --record names"},
        {{"--replay", "s.txt", "--record", "s.txt"}, "--record names the file that --replay names"},
    };
    folder.write("r.txt", "before");
    for (const auto& c : cases) {
        const RunResult r = test::run_executable("VT_M", c.args, "");
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(folder.read("s.txt"), "run 5\n");
        EXPECT_EQ(folder.read("h.txt"), "1 VT_M 0000000000000000\n");
        EXPECT_EQ(folder.read("r.txt"), "before");
    }
    // A script file larger than any recording is not read at all.
    std::ofstream("big.txt").close();
    fs::resize_file("big.txt", max_recording_bytes + 1);
    const RunResult big = test::run_executable("VT_M", {"--headless", "--script", "big.txt"}, "");
    EXPECT_EQ(big.status, 2);
    EXPECT_NE(big.err.find("big.txt is larger than 1 GiB"), std::string::npos) << big.err;
}

// Ended by a signal, a replay that runs in a temporary folder removes it
// first, and then ends by that signal.
TEST(SelfContainedReplay, ASignalEndsTheReplayAndItsFolderGoes) {
    GameFolder folder;
    folder.write("walk.txt", "run 5\n");
    ASSERT_EQ(test::run_executable("VT_M", {"--headless", "--script", "walk.txt", "--record", "rec.txt"}, "").status,
              0);
    folder.write("long.txt", folder.read("rec.txt") + "run 1000000000\n");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ScratchFolder temporary;
        ChildProcess replay("VT_M", {"--headless", "--script", "long.txt"}, {"TMPDIR=" + temporary.path().string()});
        // Signalled once the system runs in the replay's folder (it holds the
        // folder's lock file).
        ASSERT_TRUE(test::wait_until([&] {
            for (const auto& entry : fs::directory_iterator(temporary.path()))
                if (fs::exists(entry.path() / "VX.LCK")) return true;
            return false;
        })) << "no replay folder with a lock file in "
            << temporary.path();
        replay.signal(signal);
        const RunResult r = replay.finish();
        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_TRUE(fs::is_empty(temporary.path()));
    }
}

}  // namespace
}  // namespace vx
