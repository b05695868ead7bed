// Replay folders left behind in the temporary folder: those a day old that
// no game holds are removed with what they hold, and nothing else is; links
// are removed, never followed.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "control.h"
#include "folder_lock.h"
#include "replay_leftovers.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Fills one scratch folder with an entry for each case, calls remove_stale_replay_folders on it
// once and checks which entries are left. A case gives an entry's name, kind, age and holder, and
// whether it must go. Locks are held by child processes, which take them before the call and keep
// them until the test ends. An entry is given its age last, because adding or removing files
// inside a folder renews the folder's time. A second scratch folder holds what the links point at,
// so a followed link would show as damage there.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// Sets the times of `path` itself (of a link, not its target) `hours` back
// from `now`.
void set_age(const fs::path& path, std::chrono::system_clock::time_point now, int hours) {
    const auto then =
        std::chrono::duration_cast<std::chrono::seconds>((now - std::chrono::hours(hours)).time_since_epoch());
    // Starts at zero so the nanoseconds stay 0. The cast to seconds rounds down, so an entry is up
    // to a second older than asked, never younger.
    timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(then.count());
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A child process that holds a lock in `folder` until the object kills it: a
// lock on its VX.LCK alone, or the game's folder lock.
class LockHolder {
public:
    enum class Lock { lock_file, game };
    // Returns only once the child has answered, so the lock is already taken or refused when the
    // caller goes on.
    LockHolder(const fs::path& folder, Lock lock) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            bool held = false;
            std::unique_ptr<FolderLock> game;
            if (lock == Lock::game) {
                try {
                    // FolderLock is given no path, so the child moves into the folder first; the
                    // parent's working folder stays as it was.
                    if (::chdir(folder.c_str()) == 0) game = std::make_unique<FolderLock>();
                    held = game != nullptr;
                } catch (const FatalError&) {}
            } else {
                // The descriptor stays open on purpose, as closing it would drop the lock. LOCK_NB
                // makes a taken lock answer 'n' instead of leaving the parent waiting.
                const int fd = ::open((folder / folder_lock_file).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
                held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            }
            const char answer = held ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            // The child must never leave the constructor, or it would run the rest of the test as
            // a second process.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        // With the parent's write end closed, a child that dies unanswered gives end of file, and
        // held_ stays false.
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    // The kernel drops the lock when the child dies; waiting for it means the lock is gone on
    // return.
    ~LockHolder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(ReplayLeftovers, OnlyUnheldReplayFoldersADayOldAreRemovedAndNoLinkIsFollowed) {
    ScratchFolder temp("vx-leftovers"), outside("vx-outside");
    const auto now = std::chrono::system_clock::now();
    // What links inside the folders point at, and a replay folder a link in
    // the temporary folder points at.
    write_file(outside.path() / "precious", "precious\n");
    fs::create_directory(outside.path() / "folder");
    write_file(outside.path() / "folder/kept", "kept\n");
    const fs::path target = outside.path() / "vx-replay-target";
    fs::create_directory(target);
    write_file(target / "VX.CFG", "kept\n");
    // Old enough to be removed itself, so its age cannot be what spares the link to it.
    set_age(target, now, 48);

    enum class Kind { folder, link, file };
    // With none, VX.LCK exists but nobody locks it; with game_lock_file_removed, the game runs on
    // after its file is deleted.
    enum class Holder { none, no_lock_file, lock_file, game, game_lock_file_removed };
    struct Case {
        const char* name;
        Kind kind;
        int age_hours;
        Holder holder;
        bool removed;
    };
    // Ages 23 and 25 sit on either side of the one-day limit. The names abc, abcdefg and abc.ef
    // miss the six letters or digits by length or by the dot.
    std::vector<Case> cases = {
        {"vx-replay-aB3xY9", Kind::folder, 48, Holder::none, true},
        {"vx-replay-000000", Kind::folder, 25, Holder::no_lock_file, true},
        {"vx-replay-Fresh1", Kind::folder, 0, Holder::none, false},
        {"vx-replay-Young1", Kind::folder, 23, Holder::none, false},
        {"vx-replay-Locked", Kind::folder, 48, Holder::lock_file, false},
        {"vx-replay-Gamexx", Kind::folder, 48, Holder::game, false},
        {"vx-replay-NoLock", Kind::folder, 48, Holder::game_lock_file_removed, false},
        {"vx-replay-abcdef", Kind::link, 48, Holder::none, false},
        {"vx-replay-File01", Kind::file, 48, Holder::none, false},
        {"vx-replay-abc", Kind::folder, 48, Holder::none, false},
        {"vx-replay-abcdefg", Kind::folder, 48, Holder::none, false},
        {"vx-replay-abc.ef", Kind::folder, 48, Holder::none, false},
        {"vx-scratch-abcdef", Kind::folder, 48, Holder::none, false},
    };
    // Another user's folder is his to remove; only root can make one here.
    if (::geteuid() == 0) cases.push_back({"vx-replay-Others", Kind::folder, 48, Holder::none, false});

    // Declared after the scratch folders, so the children are killed before those are destroyed,
    // even when an ASSERT returns early.
    std::vector<std::unique_ptr<LockHolder>> holders;
    for (const Case& c : cases) {
        const fs::path path = temp.path() / c.name;
        if (c.kind == Kind::link) fs::create_directory_symlink(target, path);
        if (c.kind == Kind::file) write_file(path, "a file\n");
        // Links stop here: writing the files below through one would change its target.
        if (c.kind != Kind::folder) {
            set_age(path, now, c.age_hours);
            continue;
        }
        // A replay folder's files, a folder inside, and links out of it.
        fs::create_directories(path / "sub");
        write_file(path / "VX.CFG", " 400 \r\n");
        write_file(path / "sub/inside", "inside\n");
        fs::create_symlink(outside.path() / "precious", path / "PILOT.DAT");
        fs::create_directory_symlink(outside.path() / "folder", path / "linked");
        if (c.holder != Holder::no_lock_file) write_file(path / folder_lock_file, "");
        if (c.holder == Holder::lock_file || c.holder == Holder::game || c.holder == Holder::game_lock_file_removed) {
            const auto lock = c.holder == Holder::lock_file ? LockHolder::Lock::lock_file : LockHolder::Lock::game;
            holders.push_back(std::make_unique<LockHolder>(path, lock));
            ASSERT_TRUE(holders.back()->held()) << c.name;
        }
        // Must follow the held() check, since the game has to have its lock before the file goes.
        if (c.holder == Holder::game_lock_file_removed) fs::remove(path / folder_lock_file);
        if (c.name == std::string("vx-replay-Others")) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        // Only the folder is aged. Its contents keep fresh times, which must not save it:
        // vx-replay-aB3xY9 still has to go.
        set_age(path, now, c.age_hours);
    }

    remove_stale_replay_folders(temp.path(), now);

    for (const Case& c : cases) {
        const fs::path path = temp.path() / c.name;
        // symlink_status looks at the entry itself, so a link counts as present whatever became of
        // its target.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed) << c.name;
        if (!c.removed && c.kind == Kind::folder) {
            // Shows that a kept folder was not partly emptied.
            EXPECT_EQ(test::read_file(path / "sub/inside"), "inside\n") << c.name;
        }
    }
    EXPECT_TRUE(fs::is_symlink(temp.path() / "vx-replay-abcdef"));
    EXPECT_EQ(test::read_file(target / "VX.CFG"), "kept\n");
    EXPECT_EQ(test::read_file(outside.path() / "precious"), "precious\n");
    EXPECT_EQ(test::read_file(outside.path() / "folder/kept"), "kept\n");

    // A temporary folder that is not there is no error.
    remove_stale_replay_folders(temp.path() / "missing", now);
}

}  // namespace
}  // namespace vx
