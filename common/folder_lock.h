#pragma once
// One game per game folder. While the system runs it holds an exclusive lock
// on VX.LCK in the current folder, and one on the folder itself, across every
// hand-over; a second copy started in the same folder stops at once instead
// of writing over the first one's files. The folder's lock keeps a second
// copy out even when VX.LCK was removed or replaced while the first one runs.

#include "platform.h"

namespace vx {

inline constexpr const char* folder_lock_file = "VX.LCK";

class FolderLock {
public:
    // Takes the locks, creating the lock file when it is missing, and then
    // removes what rewrites cut off by a crash left. Fatal when another copy
    // of the game holds either lock. On a read-only disk, where no file can
    // change, there is no lock. A lock this process holds on the current
    // folder already is held once more, with no second file lock (the window
    // takes the lock before it opens, the dispatcher again as it runs).
    FolderLock();
    ~FolderLock();  // lets the locks go
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    // VX.LCK and the folder, open while they are locked.
    platform::File file_;
    platform::File folder_;
    // Held again inside another FolderLock; or the one that counts its holders.
    bool nested_ = false;
    bool counted_ = false;
};

}  // namespace vx
