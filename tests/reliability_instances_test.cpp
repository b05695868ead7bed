// Two copies of the game in one folder, and several writers of one pilot's
// records: the second copy refuses to start, and no write of the first is
// lost; appends of several processes keep every record whole.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "control.h"
#include "folder_lock.h"
#include "pilot_files.h"
#include "test_support.h"

namespace vx {
namespace {

using test::ChildProcess;
using test::GameFolder;

// Reads the child's output up to the line `wanted`; false when it does not come.
bool answered(ChildProcess& child, const std::string& wanted) {
    while (const std::optional<std::string> line = child.read_line(std::chrono::seconds(60)))
        if (*line == wanted) return true;
    return false;
}

TEST(TwoCopies, TheSecondInOneFolderRefusesToStartAndTheFirstKeepsEverySave) {
    GameFolder folder;
    folder.write("PILOT.DAT", "BOB   \r\n");
    ChildProcess first("VT_M", {"--headless", "--script", "-"});
    first.send("run 20\nprogram\n");
    ASSERT_TRUE(answered(first, "VT_M"));

    // Options saved again and again by either copy: OPTION, LOW or HIFI,
    // BACK TO MAIN.
    const auto save = [](int detail_x) {
        return "click 40 190\nrun 20\nclick " + std::to_string(detail_x) + " 76\nclick 300 140\nrun 20\n";
    };
    int refused = 0;
    for (int round = 0; round < 12; ++round) {
        const bool low = round % 2 == 0;
        first.send(save(low ? 200 : 420) + "program\n");
        // The second copy starts while the first one saves.
        ChildProcess second("VT_M", {"--headless", "--script", "-"});
        const test::RunResult other = second.finish(save(420) + save(200) + save(420));
        EXPECT_EQ(other.status, 1) << other.err;
        EXPECT_NE(other.err.find("The game is already running in this folder"), std::string::npos) << other.err;
        EXPECT_EQ(other.out, "") << "the second copy started a program";
        refused += other.status == 1 ? 1 : 0;

        ASSERT_TRUE(answered(first, "VT_M")) << "round " << round;
        EXPECT_EQ(folder.read("VX.CFG").substr(0, 7), low ? " 50 \r\n " : " 400 \r\n") << "round " << round;
    }
    const test::RunResult end = first.finish("quit\n");
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(refused, 12);

    // Once the first has ended, a copy starts again.
    const test::RunResult later = ChildProcess("VT_M", {"--headless", "--script", "-"}).finish("program\n");
    EXPECT_EQ(later.status, 0) << later.err;
}

// The lock file removed or replaced under the first copy (by the player, or
// anyone): a second copy still refuses to start, and leaves the first one's
// rewrites in progress alone; once the first has ended, a copy starts again.
TEST(TwoCopies, TheSecondRefusesWhenTheFirstCopysLockFileWasRemovedOrReplaced) {
    const struct {
        const char* what;
        void (*change)(const GameFolder&);
    } changes[] = {
        {"removed", [](const GameFolder& folder) { folder.remove(folder_lock_file); }},
        {"replaced",
         [](const GameFolder& folder) {
             folder.write("VX.LCK.new", "");
             std::filesystem::rename(folder.path() / "VX.LCK.new", folder.path() / folder_lock_file);
         }},
    };
    for (const auto& c : changes) {
        GameFolder folder;
        ChildProcess first("VT_M", {"--headless", "--script", "-"});
        first.send("run 5\nprogram\n");
        ASSERT_TRUE(answered(first, "VT_M")) << c.what;
        ASSERT_TRUE(folder.exists(folder_lock_file)) << c.what;
        c.change(folder);
        // A rewrite of the first copy's, cut off mid-way as far as anyone
        // else can tell.
        folder.write(".~VX.CFG.a1B2c3", "in progress");

        const test::RunResult second = ChildProcess("VT_M", {"--headless", "--script", "-"}).finish("program\n");
        EXPECT_EQ(second.status, 1) << c.what << ": " << second.err;
        EXPECT_NE(second.err.find("The game is already running in this folder"), std::string::npos)
            << c.what << ": " << second.err;
        EXPECT_EQ(second.out, "") << c.what << ": the second copy started a program";
        EXPECT_TRUE(folder.exists(".~VX.CFG.a1B2c3")) << c.what << ": the second copy cleared the first's rewrite";

        const test::RunResult end = first.finish("program\nquit\n");
        EXPECT_EQ(end.status, 0) << c.what << ": " << end.err;
        EXPECT_EQ(end.out, "started VT_M\nVT_M\nVT_M\n") << c.what;
        const test::RunResult later = ChildProcess("VT_M", {"--headless", "--script", "-"}).finish("program\n");
        EXPECT_EQ(later.status, 0) << c.what << ": " << later.err;
        EXPECT_EQ(later.out, "started VT_M\nVT_M\n") << c.what;
    }
}

// Processes appending to one pilot's records at the same time, each its own
// missions: every record is there, whole, in either file, and no line is
// blank. Enough missions that many lines straddle a page's end, where another
// process can see a line half written.
TEST(SeveralWriters, AppendsToOnePilotsRecordsLoseNoRecordAndLeaveNoBlankLine) {
    GameFolder folder;
    folder.write("ACE.PLT", "0\r\n");
    folder.write("ACE.AVE", "-1\r\n");
    constexpr int writers = 4, missions = 2000;
    pid_t children[writers] = {};
    for (int w = 0; w < writers; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int status = 0;
            try {
                const float kills = static_cast<float>(w + 1);
                for (int m = 0; m < missions; ++m) append_mission_result("ACE   ", kills, 10 * kills);
            } catch (const FatalError&) {
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const struct {
        const char* file;
        const char* first_line;
        int step;
    } files[] = {{"ACE.PLT", "0", 1}, {"ACE.AVE", "-1", 10}};
    for (const auto& f : files) {
        const std::string text = folder.read(f.file);
        EXPECT_TRUE(text.ends_with("\r\n")) << f.file;
        const std::vector<std::string> lines = test::lines_of(text);
        ASSERT_EQ(lines.size(), 1u + writers * missions) << f.file;
        EXPECT_EQ(lines[0], std::string(f.first_line) + "\r") << f.file;
        std::map<std::string, int> count;
        for (std::size_t i = 1; i < lines.size(); ++i) ++count[lines[i]];
        for (int w = 1; w <= writers; ++w) {
            EXPECT_EQ(count[" " + std::to_string(w * f.step) + " \r"], missions) << f.file << " of writer " << w;
        }
    }
    EXPECT_EQ(read_pilot_totals("ACE   ").kills, missions * (1 + 2 + 3 + 4));
}

}  // namespace
}  // namespace vx
