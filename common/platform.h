#pragma once
// The few calls that POSIX systems and Windows make differently: files
// opened never through a link, their locks, flushes and atomic renames, link
// counts and identities, temporary files and folders, folder listings, the
// executable's own path, the user's folders, and the signals that end a
// run. One source per system (platform_posix.cpp, platform_windows.cpp);
// the game's code calls these and never asks which system it runs on.
// Names are UTF-8 on every system.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// Why a call failed, and the system's own words for it.
enum class Fault { none, missing, exists, link, not_a_file, read_only, busy, too_large, other };
struct Failure {
    Fault fault = Fault::none;
    std::string text;
};

// What a name or an open file is (a link is never followed).
struct FileInfo {
    enum class Kind { file, folder, link, other };
    Kind kind = Kind::other;
    std::uint64_t size = 0;
    // Names the file has (a hard link is a second one).
    std::uint64_t links = 1;
    // The disk and the file on it: equal for one and the same file.
    std::uint64_t device = 0, index = 0;
    std::chrono::system_clock::time_point modified;
    // Made by the user running the game.
    bool owned = true;
};
bool same_file(const FileInfo& a, const FileInfo& b);

// How open_file opens: any of these together.
enum Open : unsigned { read = 1, write = 2, append = 4, create = 8, exclusive = 16 };

// An open file or folder of the system, closed with the object. A call of
// it that fails leaves errno set, as the C library's calls do.
class File {
public:
    File() = default;
    ~File() { close(); }
    File(File&& other) noexcept : handle_(other.handle_), appends_(other.appends_) { other.handle_ = -1; }
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            appends_ = other.appends_;
            other.handle_ = -1;
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool is_open() const { return handle_ != -1; }
    // What the open file is, from the file itself.
    std::optional<FileInfo> info() const;
    // Up to `size` bytes from where it stands: 0 at the end, -1 on a fault.
    std::ptrdiff_t read(void* buffer, std::size_t size);
    // Up to `size` bytes from `offset`, as read.
    std::ptrdiff_t read_at(void* buffer, std::size_t size, std::uint64_t offset);
    // All of it, or false (a full disk).
    bool write_all(std::string_view data);
    bool truncate(std::uint64_t size);
    // Through to the disk (in a web page, into the browser's storage).
    bool sync();
    // An exclusive lock for as long as the file is open. Without waiting, a
    // lock that another holds is Fault::busy; a file or system that takes
    // no lock, Fault::other.
    bool lock(bool wait, Failure& failure);
    // The file as a C stream of that mode; nullptr on a fault. The stream
    // owns it from then on.
    std::FILE* to_stream(const char* mode);
    void close();

    // The system's own handle (a descriptor, or a HANDLE's bits).
    explicit File(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle() const { return handle_; }

private:
    friend File open_file(const std::string& name, unsigned how, Failure& failure);
    std::intptr_t handle_ = -1;
    // Opened to append (where the system does not itself write at the end).
    bool appends_ = false;
};

// Opens `name` (a combination of Open), never through a link and never
// waiting on a pipe in its place; a file made is a plain one (rw-r--r--).
// A failure says why: missing, exists (with exclusive), link, not_a_file (a
// folder or a pipe), read_only (the disk), other.
File open_file(const std::string& name, unsigned how, Failure& failure);
// Opens a folder itself, for its lock.
File open_folder(const std::string& name, Failure& failure);
// What `name` is, not following a link; nothing when no such name.
std::optional<FileInfo> info_of(const std::string& name);
// Removes the file `name` (never a folder); also true when there was none.
bool remove_file(const std::string& name, Failure& failure);
// Renames `from` over `to` in one step, through to the disk.
bool rename_over(const std::string& from, const std::string& to, Failure& failure);
// Makes the names made or renamed in `folder` reach the disk (in a web
// page, the browser's storage).
void sync_folder(const std::string& folder);
// A new file of its own, named `prefix` and six letters or digits; `name`
// gets its name.
File create_temporary_file(const std::string& prefix, std::string& name, Failure& failure);
// A new folder of its own, named `prefix` and six letters or digits; its
// name, or nothing.
std::optional<std::string> create_temporary_folder(const std::string& prefix);
// The names in a folder, without "." and "..".
std::vector<std::string> folder_names(const std::string& folder);

// Where the folder part of a name ends: its last separator ("/"; on Windows
// "\\" too), npos when it has none.
std::size_t last_separator(std::string_view name);

// The running executable's own file.
std::filesystem::path executable_path();
// Where the user's applications keep their settings (~/.config, or
// XDG_CONFIG_HOME; %APPDATA%), and their own files (~/.local/share, or
// XDG_DATA_HOME; %APPDATA%): nothing when the environment names none.
std::optional<std::filesystem::path> settings_home();
std::optional<std::filesystem::path> data_home();
// A path's UTF-8 text, and the path of a UTF-8 text.
std::string utf8_of(const std::filesystem::path& path);
std::filesystem::path path_of(const std::string& utf8);
// Waits until `when`; in a browser the page runs on meanwhile.
void sleep_until(std::chrono::steady_clock::time_point when);
// Whether standard error is a terminal (a person watching it), not a file
// or a pipe.
bool standard_error_is_terminal();
// The local time of day of `time`.
std::tm local_time(std::time_t time);
// The program's arguments as UTF-8 (on Windows from the wide command line).
std::vector<std::string> utf8_arguments(int argc, char** argv);

// The signals that ask a run to end (SIGTERM, SIGINT, and SIGHUP where
// there is one) go to `handler`, without restarting an interrupted call;
// until restored.
void catch_end_signals(void (*handler)(int));
void restore_end_signals();
// Ends the process by that signal, as it would have ended without a handler.
void end_by_signal(int signal);
// From now on an ending signal ends the process at once with status 1, and
// a child process it starts (a system message box) goes with it.
void end_with_status_1_on_signals();

}  // namespace vx::platform
