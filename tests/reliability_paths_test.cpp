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
#include "pilot_files.h"
#include "settings.h"
#include "plain_file_name.h"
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
    bool refused;  // by the command center, which checks PILOT.DAT at start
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
    {"\xc3\x84SIR", false},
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
        // mission, read the totals.
        const auto before = tree(".");
        create_pilot_files(c.callsign);
        append_mission_result(c.callsign, 3, 50);
        const PilotTotals totals = read_pilot_totals(c.callsign);
        EXPECT_EQ(totals.kills, 3) << label;
        EXPECT_EQ(totals.accuracy, 50) << label;
        auto after = tree(".");
        for (const auto& [name, content] : before) after.erase(name);
        EXPECT_EQ(after.size(), 2u) << label;
        EXPECT_TRUE(after.count(kills) && after.count(accuracy)) << label;
        fs::remove(kills);
        fs::remove(accuracy);
        refused += callsign_fault(c.callsign).empty() ? 0 : 1;
        written += static_cast<int>(after.size());
    }
    EXPECT_EQ(outside_files(), outside);
    std::printf("[ figures  ] callsigns: %zu hostile, %d refused by the command center, %d pilot files written, "
                "all plain names in the game folder, %zu files changed outside it\n",
                std::size(hostile_callsigns), refused, written, outside_files().size() - outside.size());
}

// PILOT.DAT as a player may leave it: the command center refuses what cannot
// name pilot files, and the mission end (which appends without asking)
// writes only plain names in the folder.
TEST_F(Paths, PilotDatContentsNeverLeadOutOfTheFolder) {
    const struct {
        std::string content;
        int status;  // of the command center
    } cases[] = {
        {"../X\r\n", 1},       {"/\r\n", 1},      {"\\\\HOST\\X\r\n", 1}, {"..\r\n", 1},
        {"\r\n", 1},           {"CON\r\n", 1},    {"\x07\x08\r\n", 1},     {std::string("\0\r\n", 3), 1},
        {"ABCDEFG\r\n", 1},    {"\"../X\"\r\n", 1}, {"NONE\r\n", 0},      {"\xc3\x84SIR \r\n", 0},
        {"BOB   \r\n", 0},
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

        // The mission end: read the active callsign, append one mission.
        try {
            append_mission_result(read_active_callsign(), 2, 40);
            for (const auto& [name, content] : tree(".")) {
                if (!before.count(name)) {
                    EXPECT_TRUE(plain_file_name(name)) << name;
                }
            }
        } catch (const FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("PILOT.DAT"), std::string::npos) << e.what();
        }
        for (const auto& [name, content] : tree("."))
            if (!before.count(name)) fs::remove(name);
    }
    EXPECT_EQ(outside_files(), outside);
}

// A link planted in place of a game file is never followed out of the folder:
// appends and reads refuse it, rewrites replace the link itself.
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
