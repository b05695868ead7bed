// Recordings that carry their game folder: the files they carry and how
// they read back, the folder a replay runs in, lines that are refused, and
// replays whose frames are checked against a frame-hash file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "frame_hash.h"
#include "host_headless.h"
#include "recorded_folder.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

using test::GameFolder;
using test::RunResult;
using test::ScratchFolder;

// Expected sound hashes are worked out here from the bytes themselves, so a test can name the hash
// of a sound that is in no folder, as the ReplayFolder test does for "another explosion".
std::uint64_t hash_of(const std::string& bytes) { return fnv1a_64(bytes.data(), bytes.size()); }

// The carried folder as a replay reads it from the setup lines (the system
// is not started).
std::optional<RecordedFolder> read_back(const std::vector<std::string>& lines) {
    // Each line gets its own line end, since the setup lines come without one and the script is
    // read line by line.
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    std::optional<RecordedFolder> carried;
    HeadlessOptions options;
    // The hook copies the folder out, as the reference is only good for the call. When a line is
    // refused the hook is not reached and the result stays empty, so a caller has to test it
    // before use.
    options.enter_folder = [&](const RecordedFolder& folder) {
        carried = folder;
        return std::string("read");
    };
    test::run_script("VT_M", script, options);
    return carried;
}

// Takes the folder through the whole round trip: read from disk, written as setup lines, then read
// back twice, once by the script runner and once by the reader on its own. Text files have to
// match in their bytes, sounds only in their hashes.
TEST(RecordedFolder, CarriesEveryGameTextFileByteForByteAndNamesTheSoundsByHash) {
    GameFolder folder;
    // A record without its last line end, a name with the comment sign and
    // a byte-order mark, an empty file; and files that are not the game's.
    folder.write("ANN.PLT", "0\r\n3");
    folder.write("#A.AVE", "\xEF\xBB\xBF-1\r\n");
    folder.write("MISSION.DAT", "");
    folder.write("notes.txt", "x");
    folder.write("ANN.PLT.bak", "0\r\n");
    folder.write("shot-0001.png", "\x89PNG");
    // The link has the name of a pilot's record and points to a real file, yet BOB.PLT is not
    // among the expected names: a link is not carried.
    fs::create_symlink("VX.CFG", folder.path() / "BOB.PLT");
    // A missing sound is still listed, with no hash, so that a replay can leave it out as well.
    // That is why five sounds are expected below although one file is gone.
    folder.remove("REV.WAV");

    const RecordedFolder now = read_game_folder(folder.path());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : now.files) names.push_back(name);
    // The names are compared in byte order, which puts '#' before the letters. The list also shows
    // that notes.txt, ANN.PLT.bak and the picture were passed over, and that the empty MISSION.DAT
    // was not.
    EXPECT_EQ(names, (std::vector<std::string>{"#A.AVE", "ANN.PLT", "CAMP1.VTX", "CURRENT.VTX", "MISSION.DAT",
                                               "PILOT.DAT", "VX.CFG"}));
    EXPECT_EQ(now.files.at("ANN.PLT"), "0\r\n3");
    EXPECT_EQ(now.files.at("CAMP1.VTX"), folder.read("CAMP1.VTX"));
    ASSERT_EQ(now.sounds.size(), 5u);
    EXPECT_EQ(now.sounds.at("REV.WAV"), std::nullopt);
    EXPECT_EQ(now.sounds.at("S.WAV"), hash_of(folder.read("S.WAV")));
    // Two different sounds must differ in hash, or a changed file could not be told from the
    // recorded one.
    EXPECT_NE(now.sounds.at("S.WAV"), now.sounds.at("AFT.WAV"));

    const std::optional<RecordedFolder> back = read_back(recorded_folder_lines(now));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->files, now.files);
    EXPECT_EQ(back->sounds, now.sounds);

    // The lines read back by the reader alone, word by word.
    RecordedFolderReader reader;
    // A file line gives a name and a size, and data lines then supply the bytes in hex: ANN.PLT
    // holds "0\r\n3", so its size is 4 and its data takes 8 digits. A data line has no third word,
    // which leaves `second` empty. Whatever is neither file nor data goes to the sound reader, so
    // an unexpected kind of line shows up as a fault.
    for (const std::string& line : recorded_folder_lines(now)) {
        std::istringstream words(line);
        std::string command, first, second;
        words >> command >> first >> second;
        const std::string fault = command == "file"   ? reader.file(first, std::stoul(second))
                                  : command == "data" ? reader.data(first)
                                                      : reader.sound(first, second);
        ASSERT_EQ(fault, "") << line;
    }
    // Asked after the last line, because a file that still lacks bytes is otherwise noticed only
    // when the next command follows it.
    EXPECT_EQ(reader.whole(), "");
    EXPECT_EQ(reader.folder().files, now.files);
    EXPECT_EQ(reader.folder().sounds, now.sounds);
}

// Each sound stands for one case: S.WAV matches its hash, EXP.WAV is there with other bytes,
// REV.WAV was recorded but is not delivered, VORANTEX.sfx was recorded as absent, and AFT.WAV is
// delivered but not mentioned in the recording.
TEST(ReplayFolder, HoldsTheRecordedFilesAndTheRecordedSoundsAndGoesAway) {
    ScratchFolder data;
    // Every file holds its own name and " delivered", so the contents show which source a file in
    // the replay folder came from. VX.CFG and PILOT.DAT are put here to prove that they are not
    // taken over.
    for (const char* name : {"S.WAV", "EXP.WAV", "AFT.WAV", "VORANTEX.sfx", "VX.CFG", "PILOT.DAT"}) {
        std::ofstream(data.path() / name, std::ios::binary) << name << " delivered";
    }
    RecordedFolder recorded;
    recorded.files = {{"VX.CFG", " 50 \r\n 0 \r\n 0 \r\n 0 \r\n"}, {"BOB.PLT", "1"}};
    recorded.sounds = {{"S.WAV", hash_of("S.WAV delivered")},
                       {"EXP.WAV", hash_of("another explosion")},
                       {"REV.WAV", hash_of("REV.WAV delivered")},
                       {"VORANTEX.sfx", std::nullopt}};
    const fs::path before = fs::current_path();
    std::ostringstream warnings;
    // Declared outside the block, so that the path can still be checked once the replay folder is
    // gone.
    fs::path made;
    {
        // The object's life is the replay: while it lives its folder is the current folder, and
        // its end brings back the former one and removes its own. The inner block makes that end
        // come before the last checks.
        const ReplayFolder replay(recorded, data.path(), warnings);
        made = replay.path();
        EXPECT_EQ(fs::current_path(), made);
        EXPECT_NE(made.parent_path(), data.path());
        // No delivered text file, no sound the recording's folder lacked.
        const std::map<std::string, std::string> expected = {{"BOB.PLT", "1"},
                                                             {"EXP.WAV", "EXP.WAV delivered"},
                                                             {"S.WAV", "S.WAV delivered"},
                                                             {"VX.CFG", " 50 \r\n 0 \r\n 0 \r\n 0 \r\n"}};
        EXPECT_EQ(test::files_of(made), expected);
    }
    const std::vector<std::string> lines = test::lines_of(warnings.str());
    // Exactly two warnings: a sound with the wrong hash is still copied but reported, and a
    // missing one is reported. The matching S.WAV and the sounds that the recording lacked pass
    // without a word.
    ASSERT_EQ(lines.size(), 2u) << warnings.str();
    EXPECT_NE(lines[0].find("EXP.WAV"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("not the one recorded"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("REV.WAV is missing"), std::string::npos) << lines[1];
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(made));
}

TEST(RecordedFolder, HostileAndBrokenLinesAreRefusedNamingTheLine) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"file ../x 1\ndata 41\n", "script line 1: file: '../x' is not a file of the game folder"},
        {"file /etc/x 1\ndata 41\n", "script line 1: file: '/etc/x' is not a file"},
        {"file .PLT 0\n", "script line 1: file: '.PLT' is not a file"},
        {"file a/b.PLT 0\n", "script line 1: file: 'a/b.PLT' is not a file"},
        {"file ..PLT 0\n", "script line 1: file: '..PLT' is not a file"},
        {"file NOTES.TXT 0\n", "script line 1: file: 'NOTES.TXT' is not a file"},
        {"file VX.CFG 0\nsound ../S.WAV none\n", "script line 2: sound: '../S.WAV' is not a delivered sound file"},
        {"sound VX.CFG none\n", "script line 1: sound: 'VX.CFG' is not a delivered sound file"},
        {"sound S.WAV 12\n", "script line 1: sound: bad hash '12'"},
        {"data 41\n", "script line 1: data: no file is open"},
        {"file VX.CFG 2\ndata 414243\n", "script line 2: data: 3 bytes, the file lacks 2"},
        {"file VX.CFG 1\ndata 4g\n", "script line 2: data: not hex digits: '4g'"},
        {"file VX.CFG 1\ndata -1\n", "script line 2: data: not hex digits"},
        {"file VX.CFG 0\nfile VX.CFG 0\n", "script line 2: file: VX.CFG is given twice"},
        {"# a game folder\nfile VX.CFG 3\ndata 41\nrun 1\n", "script line 2: file: 2 bytes of it are missing"},
        {"file VX.CFG 3\ndata 41\nsound S.WAV none\n", "script line 1: file: 2 bytes of it are missing"},
        {"run 1\nfile VX.CFG 0\n", "script line 2: file: only at the top of a script file"},
    };
    for (const auto& c : cases) {
        GameFolder folder;
        const auto files = test::files_of(folder.path());
        // Set only by the hook, so it proves that a bad line anywhere in the setup keeps even the
        // good lines before it from taking effect.
        bool entered = false;
        HeadlessOptions options;
        options.enter_folder = [&](const RecordedFolder&) {
            entered = true;
            return std::string();
        };
        const RunResult r = test::run_script("VT_M", c.script, options);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
        EXPECT_FALSE(entered) << c.script;
        // Only the lock of a system started is new.
        auto after = test::files_of(folder.path());
        // Erasing a name that is not there does nothing, so the same comparison serves the scripts
        // that fail before a system starts.
        after.erase("VX.LCK");
        EXPECT_TRUE(after == files) << c.script;
    }
}

// A new pilot, the star-field detail set to HIGH, on to mission preparation.
const char* const new_pilot_and_options = R"(
run 5
type ann
key ENTER
run 20
click 40 190
run 20
click 360 76
click 300 140
run 20
click 400 5
until VX_M 50
run 10
)";

// A session recorded headless in a fresh game folder: its script, frame
// hashes and output.
struct Recorded {
    // `script` is the text that the recorder wrote, not the script that was played in; `hashes`
    // has one line for each frame boundary.
    std::string script, hashes, out;
};

// The seed is fixed here, while replay_checked sets none: whatever a replay needs to draw the same
// frames has to come from the recorded script.
Recorded record_session(const std::string& script) {
    GameFolder folder;
    std::ostringstream record, hashes;
    HeadlessOptions options;
    options.seed = 5;
    options.record = &record;
    options.frame_hashes = &hashes;
    const RunResult r = test::run_script("VT_M", script, options);
    EXPECT_EQ(r.status, 0) << r.err;
    return {record.str(), hashes.str(), r.out};
}

// `script` replayed in a fresh game folder, its frames checked against
// `check`.
RunResult replay_checked(const std::string& script, const std::string& check, std::string* hashes = nullptr) {
    GameFolder folder;
    // The options hold only pointers to these streams, so both must outlive the run.
    std::istringstream expected(check);
    std::ostringstream drawn;
    HeadlessOptions options;
    options.check = &expected;
    options.frame_hashes = &drawn;
    RunResult r = test::run_script("VT_M", script, options);
    // Handed over whatever the status is: after a difference the text ends with the frame that
    // differed, and the tests count its lines to find where the replay stopped.
    if (hashes) *hashes = drawn.str();
    return r;
}

// Changes the first match only. A text without `from` fails the test but is returned as it was, so
// the caller goes on with it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CheckedReplay, StopsAtTheFirstBoundaryThatDiffersAndNamesIt) {
    const Recorded session = record_session(new_pilot_and_options);
    const std::vector<std::string> lines = test::lines_of(session.hashes);
    ASSERT_GT(lines.size(), 60u);
    // The unaltered check must pass first; only then do the failures below come from the changed
    // check text.
    const RunResult same = replay_checked(session.script, session.hashes);
    EXPECT_EQ(same.status, 0) << same.err;

    std::vector<std::string> altered = lines;
    // Boundaries are counted from 1, so index 39 is boundary 40.
    altered[39] = replaced(altered[39], altered[39].substr(altered[39].size() - 4), "0000");
    // The longer text repeats the last line, which gives the check file one boundary more than the
    // run draws.
    std::string altered_text, cut_text, longer_text = session.hashes + lines.back() + "\n";
    for (const std::string& line : altered) altered_text += line + "\n";
    // Indexes 0 to 49 are boundaries 1 to 50, so boundary 51 is the first without a line to
    // compare with.
    for (std::size_t i = 0; i < 50; ++i) cut_text += lines[i] + "\n";
    const std::string last = std::to_string(lines.size());
    const struct {
        std::string check;
        std::string message;
        std::size_t boundaries;
    } cases[] = {
        {altered_text,
         "frames differ at boundary 40 (VT_M): the check file has \"" + altered[39] + "\", the replay drew \"" +
             lines[39] + "\"",
         40},
        {cut_text, "frames differ at boundary 51: the check file ends before it", 51},
        {longer_text, "frames differ after boundary " + last + ": the run ended there", lines.size()},
    };
    for (const auto& c : cases) {
        std::string drawn;
        const RunResult r = replay_checked(session.script, c.check, &drawn);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The differing frame is itself written before the run stops: 40 lines for a difference at
        // 40, and 51 where the check ends after 50. A check that is too long lets the run reach
        // its end.
        EXPECT_EQ(test::lines_of(drawn).size(), c.boundaries) << c.message;
    }

    // Another callsign typed: the first boundary whose picture shows it.
    std::string drawn;
    const RunResult other = replay_checked(replaced(session.script, "type ann", "type amy"), session.hashes, &drawn);
    EXPECT_EQ(other.status, 2);
    const std::vector<std::string> other_lines = test::lines_of(drawn);
    ASSERT_FALSE(other_lines.empty());
    // The boundary is not known beforehand. As the replay stops at the first difference, the
    // number of lines drawn is the number of that boundary, the last line must differ and all
    // before it must agree.
    const std::size_t differs = other_lines.size();
    EXPECT_NE(other_lines.back(), lines[differs - 1]);
    for (std::size_t i = 0; i + 1 < differs; ++i) EXPECT_EQ(other_lines[i], lines[i]) << i;
    EXPECT_NE(other.err.find("frames differ at boundary " + std::to_string(differs) + " (VT_M)"), std::string::npos)
        << other.err;
}

// Records through the executable in the player's folder, changes that folder, then replays there.
// The result must follow the recording, and neither the player's folder nor the temporary one may
// show a trace of the replay.
TEST(SelfContainedReplay, RunsInAFolderOfItsOwnAndLeavesThePlayersFolderAsItWas) {
    GameFolder folder;
    // The replay's hashes go to `elsewhere`, as a new file in the player's folder would spoil the
    // comparison of before and after. `temporary` becomes TMPDIR, so a replay folder left behind
    // would be found in it.
    ScratchFolder elsewhere, temporary;
    folder.write("walk.txt", new_pilot_and_options);
    const RunResult recorded = test::run_executable(
        "VT_M", {"--headless", "--script", "walk.txt", "--record", "rec.txt", "--frame-hashes", "rec.hashes"}, "");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // The session must really have changed the folder; otherwise a replay that used the player's
    // files would pass as well.
    ASSERT_EQ(folder.read("VX.CFG"), " 200 \r\n 2 \r\n 0 \r\n 0 \r\n");
    ASSERT_TRUE(folder.exists("ANN.PLT"));
    const std::string script = folder.read("rec.txt");
    // The recording carries the folder as it was at the start. A callsign that the game writes
    // takes 8 bytes, six characters and a line end, so a size of 6 shows the file from before the
    // new pilot was made.
    EXPECT_NE(script.find("\nfile PILOT.DAT 6\n"), std::string::npos) << script.substr(0, 400);

    // The player's folder as it is now would start at the menu of the pilot
    // ANN, with another detail: the replay shows what was recorded instead.
    folder.write("VX.CFG", " 50 \r\n 0 \r\n 0 \r\n 0 \r\n");
    const auto before = test::files_of(folder.path());
    const fs::path replay_hashes = elsewhere.path() / "replay.hashes";
    const std::vector<std::string> environment = {"TMPDIR=" + temporary.path().string()};
    RunResult replay = test::ChildProcess("VT_M",
                                          {"--headless", "--script", "rec.txt", "--check", "rec.hashes",
                                           "--frame-hashes", replay_hashes.string()},
                                          environment)
                           .finish();
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, recorded.out);
    EXPECT_EQ(test::read_file(replay_hashes), folder.read("rec.hashes"));
    EXPECT_EQ(test::files_of(folder.path()), before);
    EXPECT_TRUE(fs::is_empty(temporary.path()));

    // Through the executable too, a frame that differs ends the replay.
    std::string check = folder.read("rec.hashes");
    // Overwrites the 16 characters before the first line end, the hash of the first frame, so the
    // difference must be reported at boundary 1.
    check.replace(check.find('\n') - 16, 16, std::string(16, '0'));
    folder.write("altered.hashes", check);
    replay = test::ChildProcess("VT_M", {"--headless", "--script", "rec.txt", "--check", "altered.hashes"}, environment)
                 .finish();
    EXPECT_EQ(replay.status, 2);
    EXPECT_NE(replay.err.find("frames differ at boundary 1 (VT_M)"), std::string::npos) << replay.err;
    // The replay folder has to go away after a failed replay too, not only after a good one.
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    EXPECT_EQ(folder.read("VX.CFG"), " 50 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

// The bad calls must end with status 2 and a message that names the cause. No h.txt is written, so
// the first case also shows that a wrong combination of options is reported rather than the
// unreadable file.
TEST(SelfContainedReplay, OptionsOfAReplayAreListedAndChecked) {
    GameFolder folder;
    const RunResult help = test::run_executable("VT_M", {"--help"}, "");
    for (const char* option : {"--replay FILE", "--check FILE", "file NAME SIZE", "data HEX", "sound NAME HASH"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--check", "h.txt"}, "--check needs --replay or --headless --script"},
        {{"--headless", "--replay", "r.txt"}, "--replay plays in the window"},
        {{"--headless", "--script", "r.txt", "--check", "missing.hashes"}, "cannot read missing.hashes"},
        {{"--replay", "missing.txt", "--config", "vx.ini"}, "cannot read script missing.txt"},
    };
    // A script that can be read, so that the case with missing.hashes fails for its check file and
    // not for its script.
    folder.write("r.txt", "run 1\n");
    for (const auto& c : bad) {
        const RunResult r = test::run_executable("VT_M", c.args, "");
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace vx
