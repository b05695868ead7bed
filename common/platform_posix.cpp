// The platform layer on POSIX systems (Linux).
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform.h"

#ifdef __EMSCRIPTEN__
// The page's: its files are kept in the browser's storage now (awaited;
// nothing where the files are the machine's own). Called after each sync,
// rename and removal, so that the storage never lags what the game did.
extern "C" void vx_keep_files();
#else
namespace {
void vx_keep_files() {}
}  // namespace
#endif

namespace vx::platform {

namespace {

Failure failure_of(int error) {
    Fault fault = Fault::other;
    switch (error) {
    case ENOENT: fault = Fault::missing; break;
    case EEXIST: fault = Fault::exists; break;
    case ELOOP: fault = Fault::link; break;
    // ENXIO: a FIFO that no one reads; EISDIR: a folder opened to write.
    case ENXIO:
    case EISDIR: fault = Fault::not_a_file; break;
    case EROFS: fault = Fault::read_only; break;
    case EWOULDBLOCK: fault = Fault::busy; break;
    case EFBIG: fault = Fault::too_large; break;
    default: break;
    }
    return {fault, std::strerror(error)};
}

FileInfo info_from(const struct stat& s) {
    FileInfo info;
    info.kind = S_ISREG(s.st_mode)   ? FileInfo::Kind::file
                : S_ISDIR(s.st_mode) ? FileInfo::Kind::folder
                : S_ISLNK(s.st_mode) ? FileInfo::Kind::link
                                     : FileInfo::Kind::other;
    info.size = static_cast<std::uint64_t>(s.st_size);
    info.links = static_cast<std::uint64_t>(s.st_nlink);
    info.device = static_cast<std::uint64_t>(s.st_dev);
    info.index = static_cast<std::uint64_t>(s.st_ino);
    info.modified =
        std::chrono::system_clock::from_time_t(s.st_mtim.tv_sec) +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(s.st_mtim.tv_nsec));
    info.owned = s.st_uid == ::geteuid();
    return info;
}

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// The letters of a temporary name, as mkstemp and mkdtemp pick them.
constexpr const char* six_letters = "XXXXXX";

}  // namespace

bool same_file(const FileInfo& a, const FileInfo& b) { return a.device == b.device && a.index == b.index; }

std::optional<FileInfo> File::info() const {
    struct stat s {};
    if (::fstat(descriptor(handle_), &s) != 0) return std::nullopt;
    return info_from(s);
}

std::ptrdiff_t File::read(void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(descriptor(handle_), buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

std::ptrdiff_t File::read_at(void* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(descriptor(handle_), buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool File::write_all(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(descriptor(handle_), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::truncate(std::uint64_t size) { return ::ftruncate(descriptor(handle_), static_cast<off_t>(size)) == 0; }

bool File::sync() {
    if (::fsync(descriptor(handle_)) != 0) return false;
    vx_keep_files();
    return true;
}

bool File::lock(bool wait, Failure& failure) {
    int locked = 0;
    while ((locked = ::flock(descriptor(handle_), LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {}
    if (locked == 0) return true;
    failure = failure_of(errno);
    return false;
}

std::FILE* File::to_stream(const char* mode) {
    std::FILE* stream = ::fdopen(descriptor(handle_), mode);
    if (stream) handle_ = -1;
    return stream;
}

void File::close() {
    if (handle_ != -1) ::close(descriptor(handle_));
    handle_ = -1;
}

File open_file(const std::string& name, unsigned how, Failure& failure) {
    // Never through a link, never waiting for a FIFO's other end.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const bool writes = (how & (Open::write | Open::append)) != 0;
    flags |= (how & Open::read) && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (how & Open::append) flags |= O_APPEND;
    if (how & Open::create) flags |= O_CREAT;
    if (how & Open::exclusive) flags |= O_EXCL;
    const int fd = ::open(name.c_str(), flags, 0644);
    if (fd < 0) failure = failure_of(errno);
    return File(fd);
}

File open_folder(const std::string& name, Failure& failure) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) failure = failure_of(errno);
    return File(fd);
}

std::optional<FileInfo> info_of(const std::string& name) {
    struct stat s {};
    if (::lstat(name.c_str(), &s) != 0) return std::nullopt;
    return info_from(s);
}

bool remove_file(const std::string& name, Failure& failure) {
    if (::unlink(name.c_str()) == 0 || errno == ENOENT) {
        vx_keep_files();
        return true;
    }
    failure = failure_of(errno);
    return false;
}

bool rename_over(const std::string& from, const std::string& to, Failure& failure) {
    if (::rename(from.c_str(), to.c_str()) == 0) {
        vx_keep_files();
        return true;
    }
    failure = failure_of(errno);
    return false;
}

void sync_folder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
    vx_keep_files();
}

File create_temporary_file(const std::string& prefix, std::string& name, Failure& failure) {
    name = prefix + six_letters;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        failure = failure_of(errno);
        return File();
    }
    // mkstemp makes the file private; the game's files are plain ones.
    ::fchmod(fd, 0644);
    return File(fd);
}

std::optional<std::string> create_temporary_folder(const std::string& prefix) {
    std::string name = prefix + six_letters;
    if (!::mkdtemp(name.data())) return std::nullopt;
    return name;
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::size_t last_separator(std::string_view name) { return name.rfind('/'); }

std::filesystem::path executable_path() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

namespace {

// An absolute folder from the environment variable, or `fallback` under HOME.
std::optional<std::filesystem::path> user_folder(const char* variable, const char* fallback) {
    const char* set = std::getenv(variable);
    if (set && set[0] == '/') return std::filesystem::path(set);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / fallback;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> settings_home() { return user_folder("XDG_CONFIG_HOME", ".config"); }
std::optional<std::filesystem::path> data_home() { return user_folder("XDG_DATA_HOME", ".local/share"); }

std::string utf8_of(const std::filesystem::path& path) { return path.string(); }
std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(utf8); }

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void sleep_until(std::chrono::steady_clock::time_point when) {
#ifdef __EMSCRIPTEN__
    // In whole milliseconds, giving the page the time between (Asyncify).
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    if (left.count() > 0) emscripten_sleep(static_cast<unsigned>(left.count()));
#else
    std::this_thread::sleep_until(when);
#endif
}

std::tm local_time(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

namespace {

constexpr std::array<int, 3> end_signals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, end_signals.size()> previous{};
bool caught = false;

void set_end_signals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : end_signals) sigaction(signal, &action, nullptr);
}

// Set while an ending signal ends the process with status 1; read by the
// fork handler.
volatile sig_atomic_t ending_with_status_1 = 0;
pid_t parent = 0;

void exit_with_status_1(int) { _exit(1); }

// A child of the process (a system message box may be shown from one) goes
// with it.
void child_follows_parent() {
    if (!ending_with_status_1) return;
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != parent) _exit(1);
}

}  // namespace

void catch_end_signals(void (*handler)(int)) {
    if (!caught) {
        for (std::size_t i = 0; i < end_signals.size(); ++i) sigaction(end_signals[i], nullptr, &previous[i]);
        caught = true;
    }
    set_end_signals(handler);
}

void restore_end_signals() {
    if (!caught) return;
    for (std::size_t i = 0; i < end_signals.size(); ++i) sigaction(end_signals[i], &previous[i], nullptr);
    caught = false;
}

void end_by_signal(int signal) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void end_with_status_1_on_signals() {
    static const bool fork_handler = pthread_atfork(nullptr, nullptr, child_follows_parent) == 0;
    (void)fork_handler;
    parent = getpid();
    ending_with_status_1 = 1;
    struct sigaction action {};
    action.sa_handler = exit_with_status_1;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace vx::platform
