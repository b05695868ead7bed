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

[[noreturn]] void lock_failed(const std::string& why) {
    fatal(std::string("Cannot lock the game folder: ") + folder_lock_file + ": " + why);
}

}  // namespace

FolderLock::FolderLock() {
    // Read-only is enough for the lock, and the file's content never matters.
    fd_ = ::open(folder_lock_file, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // On a read-only disk no copy of the game can change a file: there is
    // nothing to guard.
    if (fd_ < 0 && errno == EROFS) return;
    if (fd_ < 0) lock_failed(errno == ELOOP ? "it is a link, not a file" : std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        lock_failed("not a file");
    }
    int locked = 0;
    while ((locked = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (locked != 0) {
        const int error = errno;
        ::close(fd_);
        if (error != EWOULDBLOCK) lock_failed(std::strerror(error));
        std::error_code ignored;
        fatal("The game is already running in this folder (" + std::filesystem::current_path(ignored).string() +
              "); only one copy can use a game folder at a time");
    }
    remove_leftover_temporaries();
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx
