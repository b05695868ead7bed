#include "replay_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "folder_lock.h"

namespace vx {

namespace {

constexpr std::string_view replay_prefix = "vx-replay-";
constexpr std::size_t replay_letters = 6;
// A replay folder's files are written when it is made and whenever the game
// rewrites one; a folder left alone this long, unlocked, is nobody's.
constexpr auto stale_after = std::chrono::hours(24);

bool replay_folder_name(std::string_view name) {
    if (name.size() != replay_prefix.size() + replay_letters || !name.starts_with(replay_prefix)) return false;
    const std::string_view letters = name.substr(replay_prefix.size());
    return std::all_of(letters.begin(), letters.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::chrono::system_clock::time_point changed_at(const struct stat& info) {
    return std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::nanoseconds(info.st_mtim.tv_nsec));
}

// Takes an exclusive lock on `fd` without waiting; errno tells why not.
bool take_lock(int fd) {
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    return locked == 0;
}

// Closes what it holds when it goes.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Removes the folder `name` of the folder open as `parent` (`path`) when it
// is stale, under its locks, so that no game can take it meanwhile.
void remove_if_stale(int parent, const std::filesystem::path& path, const std::string& name,
                     std::chrono::system_clock::time_point now) {
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || changed_at(info) + stale_after >= now)
        return;
    const Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (folder.fd < 0 || ::fstat(folder.fd, &opened) != 0 || opened.st_dev != info.st_dev ||
        opened.st_ino != info.st_ino)
        return;
    // A game holds the folder itself; where folders take no lock, VX.LCK
    // alone tells.
    if (!take_lock(folder.fd) && errno == EWOULDBLOCK) return;
    const Descriptor lock(::openat(folder.fd, folder_lock_file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // No lock file, or a link that no game would lock: nobody's. Any other
    // lock file that cannot be locked may be a running game's.
    if (lock.fd < 0 && errno != ENOENT && errno != ELOOP) return;
    if (lock.fd >= 0 && !take_lock(lock.fd)) return;
    std::error_code ignored;
    std::filesystem::remove_all(path / name, ignored);
}

}  // namespace

void remove_stale_replay_folders(const std::filesystem::path& temp_folder, std::chrono::system_clock::time_point now) {
    const int fd = ::open(temp_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (replay_folder_name(entry->d_name)) names.emplace_back(entry->d_name);
    for (const std::string& name : names) remove_if_stale(::dirfd(dir), temp_folder, name, now);
    ::closedir(dir);
}

}  // namespace vx
