#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "control.h"
#include "text_file.h"

namespace vx {

namespace {

// How often the lock file may be removed or replaced under a copy taking the
// lock before it gives up.
constexpr int lock_attempts = 16;

[[noreturn]] void lock_failed(const std::string& why) {
    fatal(std::string("Cannot lock the game folder: ") + folder_lock_file + ": " + why);
}

[[noreturn]] void already_running() {
    std::error_code ignored;
    fatal("The game is already running in this folder (" + std::filesystem::current_path(ignored).string() +
          "); only one copy can use a game folder at a time");
}

// An exclusive lock on `fd` without waiting; errno tells why not.
bool try_lock(int fd) {
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    return locked == 0;
}

// Whether `fd` is the very file that `name` names now.
bool named_file(int fd, const char* name) {
    struct stat open_file {};
    struct stat named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(name, &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

// The folder whose lock this process holds, and how many FolderLocks hold it.
struct HeldLock {
    dev_t device = 0;
    ino_t inode = 0;
    int holders = 0;
};
HeldLock held;

}  // namespace

FolderLock::FolderLock() {
    struct stat here {};
    const bool known = ::stat(".", &here) == 0;
    if (known && held.holders > 0 && held.device == here.st_dev && held.inode == here.st_ino) {
        nested_ = true;
        ++held.holders;
        return;
    }
    for (int attempt = 1;; ++attempt) {
        // Read-only is enough for the lock, and the file's content never
        // matters.
        fd_ = ::open(folder_lock_file, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        // On a read-only disk no copy of the game can change a file: there
        // is nothing to guard.
        if (fd_ < 0 && errno == EROFS) return;
        if (fd_ < 0) lock_failed(errno == ELOOP ? "it is a link, not a file" : std::strerror(errno));
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            lock_failed("not a file");
        }
        if (!try_lock(fd_)) {
            const int error = errno;
            ::close(fd_);
            if (error != EWOULDBLOCK) lock_failed(std::strerror(error));
            already_running();
        }
        // A file removed or replaced between the open and the lock is not the
        // one the next copy locks: the lock is taken again, on the file of
        // that name.
        if (named_file(fd_, folder_lock_file)) break;
        ::close(fd_);
        if (attempt == lock_attempts) lock_failed("it keeps being removed or replaced");
    }
    // The folder itself is locked too, since VX.LCK can be removed or
    // replaced while the game runs: a copy started then makes a new VX.LCK
    // and locks it, but not the folder. Where the folder cannot be opened or
    // takes no lock (some network file systems) VX.LCK guards alone.
    folder_fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ >= 0 && !try_lock(folder_fd_)) {
        const int error = errno;
        ::close(folder_fd_);
        folder_fd_ = -1;
        if (error == EWOULDBLOCK) {
            ::close(fd_);
            already_running();
        }
    }
    remove_leftover_temporaries();
    if (known) {
        held = {here.st_dev, here.st_ino, 1};
        counted_ = true;
    }
}

FolderLock::~FolderLock() {
    if (nested_) {
        --held.holders;
        return;
    }
    if (counted_) held.holders = 0;
    if (folder_fd_ >= 0) ::close(folder_fd_);
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx
