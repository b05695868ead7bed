// Callsigns and paths: whatever PILOT.DAT holds and whatever links stand in
// the game folder, no file outside the folder is opened for writing, and only
// plain file names are written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "control.h"
#include "folder_lock.h"
#include "pilot_files.h"
#include "plain_file_name.h"
#include "settings.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Every path under `root`, with the content of each regular file.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        std::string content;
        if (e.is_regular_file() && !e.is_symlink()) {
            std::ifstream in(e.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), {});
        }
        entries[fs::relative(e.path(), root).string()] = content;
    }
    return entries;
}

using test::plain_file_name;

// The game folder is a folder "game" inside a sandbox that nothing else
// writes to, so that any file written outside the game folder shows.
class Paths : public ::testing::Test {
protected:
    Paths() {
        fs::create_directory(sandbox.path() / "game");
        for (const char* file : {"VX.CFG", "PILOT.DAT", "VORANTEX.sfx", "CURRENT.VTX", "CAMP1.VTX"})
            fs::rename(sandbox.path() / file, sandbox.path() / "game" / file);
        fs::current_path(sandbox.path() / "game");
        // The folder lock's file, which every run takes, is there from the start.
        std::ofstream{folder_lock_file};
        outside = outside_files();
    }

    // What lies in the sandbox beside the game folder.
    std::map<std::string, std::string> outside_files() const {
        auto all = tree(sandbox.path());
        std::erase_if(all, [](const auto& e) { return e.first == "game" || e.first.starts_with("game/"); });
        return all;
    }

    test::GameFolder sandbox;
    std::map<std::string, std::string> outside;
};

const struct {
    std::string callsign;
    bool refused;  // by every writer of pilot files, and by the command center at start
} hostile_callsigns[] = {
    {"", true},
    {"      ", true},
    {".", false},  // its files are %2E.PLT and %2E.AVE
    {"..", true},
    {"../X", true},
    {"..\\X", true},
    {"/", true},
    {"/ETC", true},
    {"\\", true},
    {"A:B", true},
    {std::string("A\0B", 3), true},
    {"\x01\x02", true},
    {"\x1b[2J", true},
    {"A\tB", true},
    {"CON", true},
    {"nul   ", true},
    {"LPT1", true},
    {"com9", true},
    {"CLOCK$", true},
    {"\xc3\x84SIR", true},
    {"\xef\xbb\xbf"
     "ACE",
     true},
    {"ABCDEFG", true},
    {"~", false},
    {"$HOME", false},
    {"%2E%2E", false},
    {"A B", false},
    {"*?", false},
};

TEST_F(Paths, HostileCallsignsNameOnlyPlainFilesInTheFolder) {
    int refused = 0, written = 0;
    for (const auto& c : hostile_callsigns) {
        const std::string label = "callsign of " + std::to_string(c.callsign.size()) + " bytes \"" + c.callsign + "\"";
        EXPECT_EQ(!callsign_fault(c.callsign).empty(), c.refused) << label << ": " << callsign_fault(c.callsign);
        const std::string kills = kills_file(c.callsign), accuracy = accuracy_file(c.callsign);
        EXPECT_TRUE(plain_file_name(kills)) << label << " -> " << kills;
        EXPECT_TRUE(plain_file_name(accuracy)) << label << " -> " << accuracy;
        EXPECT_TRUE(kills.ends_with(".PLT") && accuracy.ends_with(".AVE")) << label;

        // What the programs do with a callsign: create the files, append a
        // mission, read the totals. A refused callsign writes nothing.
        const auto before = tree(".");
        const auto refusal = [](const std::function<void()>& write) {
            try {
                write();
            } catch (const FatalError& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        const std::string created = refusal([&] { create_pilot_files(c.callsign); });
        const std::string appended = refusal([&] { append_mission_result(c.callsign, 3, 50); });
        auto after = tree(".");
        for (const auto& [name, content] : before) after.erase(name);
        if (c.refused) {
            EXPECT_TRUE(created.starts_with("PILOT.DAT: the callsign")) << label << ": " << created;
            EXPECT_TRUE(appended.starts_with("PILOT.DAT: the callsign")) << label << ": " << appended;
            EXPECT_EQ(after.size(), 0u) << label;
        } else {
            EXPECT_EQ(created + appended, "") << label;
            const PilotTotals totals = read_pilot_totals(c.callsign);
            EXPECT_EQ(totals.kills, 3) << label;
            EXPECT_EQ(totals.accuracy, 50) << label;
            EXPECT_EQ(after.size(), 2u) << label;
            EXPECT_TRUE(after.count(kills) && after.count(accuracy)) << label;
        }
        fs::remove(kills);
        fs::remove(accuracy);
        refused += callsign_fault(c.callsign).empty() ? 0 : 1;
        written += static_cast<int>(after.size());
    }
    EXPECT_EQ(outside_files(), outside);
    std::printf(
        "[ figures  ] callsigns: %zu hostile, %d refused, %d pilot files written, "
        "all plain names in the game folder, %zu files changed outside it\n",
        std::size(hostile_callsigns), refused, written, outside_files().size() - outside.size());
}

// PILOT.DAT as a player may leave it: the command center refuses what cannot
// name pilot files, and so does the mission end, which writes only plain
// names in the folder.
TEST_F(Paths, PilotDatContentsNeverLeadOutOfTheFolder) {
    const struct {
        std::string content;
        int status;  // of the command center
    } cases[] = {
        {"../X\r\n", 1},
        {"/\r\n", 1},
        {"\\\\HOST\\X\r\n", 1},
        {"..\r\n", 1},
        {"\r\n", 1},
        {"CON\r\n", 1},
        {"\x07\x08\r\n", 1},
        {std::string("\0\r\n", 3), 1},
        {"ABCDEFG\r\n", 1},
        {"\"../X\"\r\n", 1},
        {"NONE\r\n", 0},
        {"\xc3\x84SIR \r\n", 1},
        {"BOB   \r\n", 0},
        {"\xef\xbb\xbf"
         "BOB   \r\n",
         0},
    };
    for (const auto& c : cases) {
        std::ofstream("PILOT.DAT", std::ios::binary) << c.content;
        const auto before = tree(".");
        const test::RunResult r = test::run_script("VT_M", "run 30\n");
        EXPECT_EQ(r.status, c.status) << c.content << r.err;
        if (c.status == 1) {
            EXPECT_NE(r.err.find("PILOT.DAT"), std::string::npos) << r.err;
        }
        EXPECT_EQ(tree("."), before) << c.content;

        // The mission end: read the active callsign, append one mission;
        // refused as the command center refuses it, with nothing written.
        std::string refusal;
        try {
            append_mission_result(read_active_callsign(), 2, 40);
        } catch (const FatalError& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal.starts_with("PILOT.DAT"), c.status == 1) << c.content << refusal;
        int written = 0;
        for (const auto& [name, content] : tree(".")) {
            if (!before.count(name)) {
                EXPECT_TRUE(plain_file_name(name)) << name;
                ++written;
            }
        }
        EXPECT_EQ(written, c.status == 1 ? 0 : 2) << c.content;
        for (const auto& [name, content] : tree("."))
            if (!before.count(name)) fs::remove(name);
    }
    EXPECT_EQ(outside_files(), outside);
}

// A link planted in place of a game file is never followed out of the folder:
// appends and reads refuse it, symbolic or hard, and rewrites replace the
// link itself.
TEST_F(Paths, PlantedLinksAreNotFollowed) {
    std::ofstream("../TARGET.TXT", std::ios::binary) << "precious\r\n";
    outside = outside_files();
    const auto refused = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const FatalError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };

    fs::create_symlink("../TARGET.TXT", "BOB.PLT");
    std::ofstream("BOB.AVE", std::ios::binary) << "-1\r\n";
    EXPECT_NE(refused([] { append_mission_result("BOB   ", 5, 50); }).find("BOB.PLT: it is a link"), std::string::npos);
    EXPECT_NE(refused([] { create_pilot_files("BOB   "); }).find("BOB.PLT"), std::string::npos);
    EXPECT_NE(refused([] { read_pilot_totals("BOB   "); }).find("BOB.PLT: it is a link"), std::string::npos);

    // A second name of the file outside: the other name's file is not
    // touched, whichever record file it is.
    fs::remove("BOB.PLT");
    std::ofstream("BOB.PLT", std::ios::binary) << "0\r\n";
    for (const char* file : {"BOB.PLT", "BOB.AVE"}) {
        const fs::path saved = std::string(file) + ".SAVED";
        fs::rename(file, saved);
        fs::create_hard_link("../TARGET.TXT", file);
        const std::string hard_link = std::string(file) + ": it is a hard link";
        EXPECT_NE(refused([] { append_mission_result("BOB   ", 5, 50); }).find(hard_link), std::string::npos) << file;
        EXPECT_NE(refused([] { create_pilot_files("BOB   "); }).find(hard_link), std::string::npos) << file;
        EXPECT_NE(refused([] { read_pilot_totals("BOB   "); }).find(hard_link), std::string::npos) << file;
        EXPECT_EQ(test::read_file("../TARGET.TXT"), "precious\r\n") << file;
        fs::remove(file);
        fs::rename(saved, file);
    }
    // The kills file was appended before the accuracy file refused: whole.
    EXPECT_EQ(test::read_file("BOB.PLT"), "0\r\n 5 \r\n0\r\n");

    // A dangling link would create the file it points to.
    fs::create_symlink("../NEW.TXT", "ACE.PLT");
    EXPECT_NE(refused([] { create_pilot_files("ACE   "); }).find("ACE.PLT"), std::string::npos);
    EXPECT_FALSE(fs::exists(sandbox.path() / "NEW.TXT"));

    // Whole-file rewrites put a regular file where the link was.
    for (const char* file : {"PILOT.DAT", "VX.CFG"}) {
        fs::remove(file);
        fs::create_symlink("../TARGET.TXT", file);
    }
    write_active_callsign("BOB   ");
    write_settings({200, 2, 0, 0});
    for (const char* file : {"PILOT.DAT", "VX.CFG"}) EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
    EXPECT_EQ(read_active_callsign(), "BOB   ");

    EXPECT_EQ(outside_files(), outside);
}

}  // namespace
}  // namespace vx
