// Writes that never leave a file half-written: a writer killed at any moment
// leaves each file old or new, and a full disk or a read-only folder leaves
// the old files byte for byte, with a message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "campaign_progress.h"
#include "control.h"
#include "folder_lock.h"
#include "mission_file.h"
#include "pilot_files.h"
#include "settings.h"
#include "test_support.h"

namespace vx {
namespace {

using test::read_file;

namespace fs = std::filesystem;

constexpr int kills_per_kind = 1000;

// Temporary files of rewrites of `file` (of every file when empty) in the
// current folder.
int leftovers(const std::string& file = "") {
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator("."))
        if (e.path().filename().string().starts_with(".~" + file)) ++count;
    return count;
}

// A tmpfs of its own, mounted on a fresh folder that is the current folder
// while the object lives. Mounting needs root; mounted() tells.
class TmpfsFolder {
public:
    explicit TmpfsFolder(const char* options) {
        std::string pattern = (fs::temp_directory_path() / "vx-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options) != 0) {
            error_ = std::strerror(errno);
            fs::remove(path_);
            path_.clear();
            return;
        }
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~TmpfsFolder() {
        if (path_.empty()) return;
        fs::current_path(previous_);
        ::umount2(path_.c_str(), MNT_DETACH);
        fs::remove(path_);
    }
    TmpfsFolder(const TmpfsFolder&) = delete;
    TmpfsFolder& operator=(const TmpfsFolder&) = delete;

    bool mounted() const { return !path_.empty(); }
    const std::string& error() const { return error_; }
    bool remount_read_only() const {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path path_, previous_;
    std::string error_;
};

void write_file(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
}

struct KillTally {
    int old_file = 0;
    int new_file = 0;
    int leftovers = 0;  // temporary files found after a kill, removed by the next start of the game
};

// Starts a writer, lets it run for a random moment once it has written,
// kills it and hands the folder to `check`; kills_per_kind times.
template <typename Check>
void kill_writer_repeatedly(const char* kind, const char* file, Check check, KillTally& tally) {
    std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(kind)));
    std::uniform_int_distribution<int> pause_us(0, 1500);
    test::ChildProcess writers(VX_WRITE_LOOP, {kind});
    for (int i = 0; i < kills_per_kind; ++i) {
        writers.send("go\n");
        const std::optional<std::string> ready = writers.read_line(std::chrono::seconds(20));
        ASSERT_TRUE(ready && ready->starts_with("ready ")) << kind << ": " << ready.value_or("(nothing)");
        const pid_t writer = std::stoi(ready->substr(6));
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
        ASSERT_EQ(::kill(writer, SIGKILL), 0);
        ASSERT_EQ(writers.read_line(std::chrono::seconds(20)), "ended " + std::to_string(SIGKILL)) << kind;
        tally.leftovers += leftovers(file);
        // As the game's next start does, under the folder lock.
        { const FolderLock lock; }
        check(tally);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(writers.finish().status, 0);
    std::printf("[ figures  ] %s: %d kills, %d found the old file, %d the new one, %d left a temporary file\n", kind,
                kills_per_kind, tally.old_file, tally.new_file, tally.leftovers);
}

// The writer runs in a tmpfs where one can be mounted, so that the file
// system's flushes cost nothing and the kills land all over the writes;
// elsewhere on the disk of the temporary folder.
class KilledWriter : public ::testing::Test {
protected:
    KilledWriter() {
        if (!disk.mounted()) folder.emplace();
        for (const char* file : {"VX.CFG", "PILOT.DAT", "CURRENT.VTX"})
            if (!fs::exists(file)) fs::copy_file(fs::path(VX_GAME_DIR) / file, file);
    }
    TmpfsFolder disk{"size=8m"};
    std::optional<test::GameFolder> folder;
};

// Rewritten files alternate between two contents; after each kill the file
// holds one of them whole.
TEST_F(KilledWriter, RewrittenFilesAreOldOrNewNeverMixedOrEmpty) {
    const struct {
        const char* kind;
        const char* file;
        const char* first;
        const char* second;
    } kinds[] = {
        {"settings", "VX.CFG", " 400 \r\n 2 \r\n 0 \r\n 0 \r\n", " 50 \r\n 1 \r\n 1 \r\n1\r\n"},
        {"pilot", "PILOT.DAT", "BOB   \r\n", "ALICE \r\n"},
        {"mission", "MISSION.DAT", " 0 \r\n 1 \r\n 2 \r\n 0 \r\nREGULAR\r\n",
         " 0 \r\n 3 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\nCAMPAIGN\r\n"},
    };
    for (const auto& k : kinds) {
        std::string before = fs::exists(k.file) ? read_file(k.file) : "";
        KillTally tally;
        kill_writer_repeatedly(
            k.kind, k.file,
            [&](KillTally& t) {
                const std::string now = read_file(k.file);
                ASSERT_TRUE(now == k.first || now == k.second) << k.file << " holds \"" << now << "\"";
                (now == before ? t.old_file : t.new_file)++;
                before = now;
            },
            tally);
        EXPECT_GT(tally.new_file, 0) << k.kind;
    }
    EXPECT_EQ(leftovers(), 0);
}

// A temporary file may be another copy's rewrite in progress: rewrites leave
// it alone, and only the holder of the folder lock clears what is left.
TEST_F(KilledWriter, OnlyTheFolderLockClearsTemporaryFiles) {
    for (const char* file : {".~VX.CFG.a1B2c3", ".~PILOT.DAT.Zz09Yy", ".~MISSION.DAT.qwerty"})
        write_file(file, "in progress");
    write_file(".~NOTES.TXT", "not a temporary file of a rewrite");
    write_settings({200, 2, 0, 0});
    write_active_callsign("BOB   ");
    write_mission_file({});
    EXPECT_EQ(leftovers(), 4);
    { const FolderLock lock; }
    EXPECT_EQ(leftovers(), 1);
    EXPECT_TRUE(fs::exists(".~NOTES.TXT"));
}

// The campaign number only grows, one step per won mission, up to the last.
TEST_F(KilledWriter, CampaignProgressIsAlwaysAWholeNumber) {
    write_file("CURRENT.VTX", " 1000 \r\n");
    float before = 1000;
    KillTally tally;
    kill_writer_repeatedly(
        "campaign", "CURRENT.VTX",
        [&](KillTally& t) {
            const std::string now = read_file("CURRENT.VTX");
            ASSERT_TRUE(std::regex_match(now, std::regex(" 10(0[0-9]) \r\n"))) << "\"" << now << "\"";
            const float mission = read_current_mission();
            ASSERT_GE(mission, before);
            (mission == before ? t.old_file : t.new_file)++;
            before = mission;
            if (mission == last_campaign_mission) {
                write_file("CURRENT.VTX", " 1000 \r\n");
                before = 1000;
            }
        },
        tally);
    EXPECT_GT(tally.new_file, 0);
}

// Appends add whole lines: each kill finds the old lines and zero or more
// complete new ones.
TEST_F(KilledWriter, AppendedRecordsKeepWholeLines) {
    create_pilot_files("ACE   ");
    std::string kills_before = read_file("ACE.PLT"), accuracy_before = read_file("ACE.AVE");
    const std::regex kills_lines("( [0-9] \r\n)*"), accuracy_lines("( 50 \r\n)*");
    KillTally tally;
    long drift = 0;  // kills lines less accuracy lines
    kill_writer_repeatedly(
        "records", "ACE",
        [&](KillTally& t) {
            const std::string kills = read_file("ACE.PLT"), accuracy = read_file("ACE.AVE");
            ASSERT_TRUE(kills.starts_with(kills_before)) << "kills lost";
            ASSERT_TRUE(accuracy.starts_with(accuracy_before)) << "accuracy lost";
            ASSERT_TRUE(std::regex_match(kills.substr(kills_before.size()), kills_lines))
                << kills.substr(kills_before.size());
            ASSERT_TRUE(std::regex_match(accuracy.substr(accuracy_before.size()), accuracy_lines))
                << accuracy.substr(accuracy_before.size());
            // The two files are written one after the other: a kill between
            // them leaves the kills file one mission ahead, never behind.
            const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
            const long now_drift = lines(kills) - lines(accuracy);
            ASSERT_TRUE(now_drift == drift || now_drift == drift + 1) << drift << " then " << now_drift;
            drift = now_drift;
            (kills == kills_before ? t.old_file : t.new_file)++;
            kills_before = kills;
            accuracy_before = accuracy;
            // Keep the files small, so each round reads and checks little.
            if (kills.size() > 2000) {
                write_file("ACE.PLT", "0\r\n");
                write_file("ACE.AVE", "-1\r\n");
                kills_before = "0\r\n";
                accuracy_before = "-1\r\n";
                drift = 0;
            }
        },
        tally);
    EXPECT_GT(tally.new_file, 0);
    EXPECT_NO_THROW(read_pilot_totals("ACE   "));
}

// ---------------------------------------------------------------- appends

TEST_F(KilledWriter, AnAppendAfterACutLineStartsOnALineOfItsOwnAndLosesNoRecord) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"0\r\n 3 \r\n 1e", "0\r\n 3 \r\n 5 \r\n"},  // a line cut mid-number is dropped, as the reader drops it
        {"0\r\n 3 \r\n -", "0\r\n 3 \r\n 5 \r\n"},
        {"x", " 5 \r\n"},
        {"0\r\n 3 \r\n ", "0\r\n 3 \r\n 5 \r\n"},
        {"0\r\n 3 \r\n 1", "0\r\n 3 \r\n 1\r\n 5 \r\n"},  // a number without its line end is kept
        {"0\r\n5 6", "0\r\n5 6\r\n 5 \r\n"},  // and so are several, as an editor may leave them
        {"0\r\n3,4", "0\r\n3,4\r\n 5 \r\n"},
        {"0\r\n 2 x", "0\r\n 2 x\r\n 5 \r\n"},  // a damaged line stays for the reader to name
        {"\xEF\xBB\xBF"
         "3",
         "\xEF\xBB\xBF"
         "3\r\n 5 \r\n"},  // a byte-order mark is not part of the line
        {"\xEF\xBB\xBF"
         "-",
         "\xEF\xBB\xBF 5 \r\n"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF 5 \r\n"},
        {"0\r\n 3 \r\n", "0\r\n 3 \r\n 5 \r\n"},
        {"0", "0\r\n 5 \r\n"},
        {"0\n", "0\n 5 \r\n"},
        {"", " 5 \r\n"},
    };
    for (const auto& c : cases) {
        write_file("ACE.PLT", c.before);
        write_file("ACE.AVE", "-1\r\n");
        append_mission_result("ACE   ", 5, 50);
        EXPECT_EQ(read_file("ACE.PLT"), c.after) << c.before;
    }
}

// ---------------------------------------------------------------- full and read-only disks

// A 64 KiB disk of its own holding the game's files.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
        write_file("VX.CFG", " 200 \r\n 2 \r\n 0 \r\n 0 \r\n");
        write_file("PILOT.DAT", "ACE   \r\n");
        write_file("CURRENT.VTX", " 1003 \r\n");
        write_file("MISSION.DAT", " 1 \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR\r\n");
        // 3 bytes short of a whole page: an appended line fits only in part.
        std::string kills = "0\r\n";
        while (kills.size() < 4093) kills += " 1 \r\n";
        write_file("ACE.PLT", kills);
        write_file("ACE.AVE", "-1\r\n");
    }

    static std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& e : fs::directory_iterator(".")) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    // Every writer fails with a message naming its file and `fault`, and the
    // folder is left exactly as it was.
    void expect_every_write_refused(const std::string& fault) {
        const auto before = snapshot();
        const struct {
            const char* file;
            std::function<void()> write;
        } writers[] = {
            {"VX.CFG", [] { write_settings({400, 1, 1, 1}); }},
            {"VX.CFG", [] { write_settings_joystick_on({400, 1, 1, 0}); }},
            {"PILOT.DAT", [] { write_active_callsign("BOB   "); }},
            {"CURRENT.VTX", [] { advance_campaign(3, 3); }},
            {"MISSION.DAT", [] { write_mission_file({}); }},
            {"ACE.PLT", [] { append_mission_result("ACE   ", 12, 50); }},
        };
        for (const auto& w : writers) {
            std::string message = "(no error)";
            try {
                w.write();
            } catch (const FatalError& e) {
                message = e.what();
            }
            EXPECT_NE(message.find(w.file), std::string::npos) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
            EXPECT_EQ(snapshot(), before) << w.file;
        }
    }

    TmpfsFolder disk{"size=64k"};
};

TEST_F(SmallDisk, AFullDiskLeavesTheOldFilesByteForByte) {
    {
        std::ofstream fill("FILL", std::ios::binary);
        const std::string block(1024, 'x');
        for (int i = 0; i < 1024 && fill; ++i) fill << block << std::flush;
    }
    expect_every_write_refused(std::strerror(ENOSPC));
    // With room again, the same writes go through.
    fs::remove("FILL");
    append_mission_result("ACE   ", 12, 50);
    EXPECT_EQ(read_pilot_totals("ACE   ").kills, 818 + 12);
}

// Fills the disk, then frees `pages` pages of 4 KiB again.
void fill_disk_but(int pages) {
    const int fd = ::open("FILL", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {}
    const off_t filled = ::lseek(fd, 0, SEEK_END) / 4096 * 4096;
    ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, filled - 4096 * pages)), 0);
    ::close(fd);
}

// A new pilot on a disk that has room for some of its files: either the old
// pilot stays active with its files and nothing of the new one is left, or
// the new one is active with both of its files whole.
TEST_F(SmallDisk, APilotIsCreatedWholeOrNotAtAll) {
    const auto old_files = snapshot();
    std::set<std::string> failed;  // the file each refusal named
    for (int pages = 0; pages <= 3; ++pages) {
        fill_disk_but(pages);
        std::string message;
        try {
            select_pilot("BOB   ");
        } catch (const FatalError& e) {
            message = e.what();
        }
        auto files = snapshot();
        files.erase("FILL");
        const std::string label = std::to_string(pages) + " pages free: " + message;
        if (files.at("PILOT.DAT") == "BOB   \r\n") {
            EXPECT_EQ(message, "") << label;
            EXPECT_EQ(files["BOB.PLT"], "0\r\n") << label;
            EXPECT_EQ(files["BOB.AVE"], "-1\r\n") << label;
        } else {
            EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << label;
            EXPECT_EQ(files, old_files) << label;
        }
        failed.insert(message.substr(0, message.find(':')));
        fs::remove("FILL");
        for (const char* file : {"BOB.PLT", "BOB.AVE"}) fs::remove(file);
        write_file("PILOT.DAT", "ACE   \r\n");
    }
    // Each write failed once, and with room enough the pilot was made.
    const std::set<std::string> each = {"Cannot write BOB.PLT", "Cannot write BOB.AVE", "Cannot write PILOT.DAT", ""};
    EXPECT_EQ(failed, each);
}

// The mission end's writes in their order, the records and then the campaign,
// on a disk that has room for some of them: the first write that fails is
// named, every file before it holds its new line whole, every file after it
// is as it was.
TEST_F(SmallDisk, TheMissionEndNamesTheFileThatFailedAndKeepsTheOnesBeforeItWhole) {
    // Both record files fill their last page: each new line needs a page.
    const std::string kills = read_file("ACE.PLT"), accuracy = "-1\r\n" + kills.substr(3);
    write_file("ACE.AVE", accuracy);
    const auto before = snapshot();
    const std::map<std::string, std::string> written = {
        {"ACE.PLT", kills + " 3 \r\n"}, {"ACE.AVE", accuracy + " 50 \r\n"}, {"CURRENT.VTX", " 1004 \r\n"}};
    const char* order[] = {"ACE.PLT", "ACE.AVE", "CURRENT.VTX"};
    std::set<std::string> named;
    for (int pages = 0; pages <= 3; ++pages) {
        for (const auto& [name, content] : before) write_file(name, content);
        fill_disk_but(pages);
        std::string message;
        try {
            append_mission_result("ACE   ", 3, 50);
            advance_campaign(3, 3);
        } catch (const FatalError& e) {
            message = e.what();
        }
        fs::remove("FILL");
        const auto after = snapshot();
        bool failed = false;
        for (const char* file : order) {
            failed = failed || message.starts_with(std::string("Cannot write ") + file);
            EXPECT_EQ(after.at(file), failed ? before.at(file) : written.at(file)) << pages << " pages: " << message;
        }
        EXPECT_EQ(failed, !message.empty()) << message;
        named.insert(message.substr(0, message.find(':')));
    }
    const std::set<std::string> each = {"Cannot write ACE.PLT", "Cannot write ACE.AVE", "Cannot write CURRENT.VTX", ""};
    EXPECT_EQ(named, each);
}

TEST_F(SmallDisk, AReadOnlyFolderLeavesTheOldFilesByteForByte) {
    ASSERT_TRUE(disk.remount_read_only()) << std::strerror(errno);
    expect_every_write_refused(std::strerror(EROFS));
}

}  // namespace
}  // namespace vx
