#pragma once
// One game per game folder. While the system runs it holds an exclusive lock
// on VX.LCK in the current folder, across every hand-over; a second copy
// started in the same folder stops at once instead of writing over the first
// one's files.

namespace vx {

inline constexpr const char* folder_lock_file = "VX.LCK";

class FolderLock {
public:
    // Takes the lock, creating the lock file when it is missing, and then
    // removes what rewrites cut off by a crash left. Fatal when another copy
    // of the game holds the lock. On a read-only disk, where no file can
    // change, there is no lock.
    FolderLock();
    ~FolderLock();  // lets the lock go
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace vx
