// The platform layer on Windows: the wide calls of the system, with names
// taken and given as UTF-8.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "platform.h"

namespace vx::platform {

namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t bits_of(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                            nullptr);
    return utf8;
}

// The system's words for an error, on one line.
std::string error_text(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? narrow(std::wstring(buffer, length)) : "error " + std::to_string(error);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

Failure failure_of(DWORD error) {
    Fault fault = Fault::other;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: fault = Fault::missing; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: fault = Fault::exists; break;
    case ERROR_WRITE_PROTECT: fault = Fault::read_only; break;
    case ERROR_LOCK_VIOLATION: fault = Fault::busy; break;
    default: break;
    }
    return {fault, error_text(error)};
}

// errno for a failed call of a File, as the C library would set it.
void set_errno(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    default: errno = EIO; break;
    }
}

// FILETIME counts 100 ns from 1601; the system clock from 1970.
std::chrono::system_clock::time_point time_of(const FILETIME& time) {
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    constexpr std::uint64_t from_1601_to_1970 = 116444736000000000ull;
    const std::int64_t since_1970 = static_cast<std::int64_t>(ticks - from_1601_to_1970);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(since_1970 * 100)));
}

std::optional<FileInfo> info_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (!GetFileInformationByHandle(handle, &data)) {
        set_errno(GetLastError());
        return std::nullopt;
    }
    FileInfo info;
    info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileInfo::Kind::link
                : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? FileInfo::Kind::folder
                : GetFileType(handle) == FILE_TYPE_DISK                ? FileInfo::Kind::file
                                                                       : FileInfo::Kind::other;
    info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    info.links = data.nNumberOfLinks;
    info.device = data.dwVolumeSerialNumber;
    info.index = (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow;
    info.modified = time_of(data.ftLastWriteTime);
    return info;
}

// Every open shares reading, writing and removal, as a POSIX file does; a
// reparse point (a symbolic link or junction) is opened itself, never
// followed, and then refused.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `name` itself, never through a reparse point.
HANDLE open_itself(const std::string& name, DWORD access, DWORD disposition, DWORD flags, Failure& failure) {
    HANDLE handle = CreateFileW(wide(name).c_str(), access, share_all, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure = failure_of(GetLastError());
        return handle;
    }
    const std::optional<FileInfo> info = info_of_handle(handle);
    if (info && info->kind == FileInfo::Kind::link) {
        CloseHandle(handle);
        failure = {Fault::link, "a link"};
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string six_letters() {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string text;
    for (int i = 0; i < 6; ++i) text += letters[pick(random)];
    return text;
}

}  // namespace

bool same_file(const FileInfo& a, const FileInfo& b) { return a.device == b.device && a.index == b.index; }

std::optional<FileInfo> File::info() const { return info_of_handle(handle_of(handle_)); }

std::ptrdiff_t File::read(void* buffer, std::size_t size) {
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(handle_of(handle_), buffer, asked, &done, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        set_errno(error);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(done);
}

std::ptrdiff_t File::read_at(void* buffer, std::size_t size, std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(handle_of(handle_), buffer, asked, &done, &at)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        set_errno(error);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool File::write_all(std::string_view data) {
    // An appending file writes at its end (under its lock, no other append
    // comes between).
    if (appends_) {
        LARGE_INTEGER none{};
        if (!SetFilePointerEx(handle_of(handle_), none, nullptr, FILE_END)) {
            set_errno(GetLastError());
            return false;
        }
    }
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD written = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        if (!WriteFile(handle_of(handle_), data.data() + done, asked, &written, nullptr)) {
            set_errno(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

bool File::truncate(std::uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(handle_of(handle_), at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_of(handle_))) return true;
    set_errno(GetLastError());
    return false;
}

bool File::sync() {
    if (FlushFileBuffers(handle_of(handle_))) return true;
    set_errno(GetLastError());
    return false;
}

bool File::lock(bool wait, Failure& failure) {
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (LockFileEx(handle_of(handle_), flags, 0, MAXDWORD, MAXDWORD, &whole)) return true;
    failure = failure_of(GetLastError());
    return false;
}

std::FILE* File::to_stream(const char* mode) {
    const bool writes = std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+');
    const int fd = _open_osfhandle(handle_, _O_BINARY | (writes ? 0 : _O_RDONLY));
    if (fd < 0) return nullptr;
    handle_ = -1;
    std::FILE* stream = _fdopen(fd, mode);
    if (!stream) _close(fd);
    return stream;
}

void File::close() {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
    handle_ = -1;
    appends_ = false;
}

File open_file(const std::string& name, unsigned how, Failure& failure) {
    DWORD access = 0;
    if (how & Open::read) access |= GENERIC_READ;
    if (how & (Open::write | Open::append)) access |= GENERIC_WRITE;
    const DWORD disposition =
        (how & Open::create) ? ((how & Open::exclusive) ? CREATE_NEW : OPEN_ALWAYS) : OPEN_EXISTING;
    HANDLE handle = open_itself(name, access, disposition, 0, failure);
    if (handle == INVALID_HANDLE_VALUE && failure.fault == Fault::other) {
        // A folder in the file's place cannot be opened as one.
        const DWORD attributes = GetFileAttributesW(wide(name).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            failure = {Fault::not_a_file, "a folder"};
    }
    File file(bits_of(handle));
    file.appends_ = (how & Open::append) != 0;
    return file;
}

File open_folder(const std::string& name, Failure& failure) {
    return File(bits_of(open_itself(name, FILE_LIST_DIRECTORY, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, failure)));
}

std::optional<FileInfo> info_of(const std::string& name) {
    HANDLE handle = CreateFileW(wide(name).c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Something that cannot be opened for its attributes is still there.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(wide(name).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
        FileInfo info;
        info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileInfo::Kind::link
                    : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? FileInfo::Kind::folder
                                                                           : FileInfo::Kind::other;
        info.modified = time_of(data.ftLastWriteTime);
        return info;
    }
    std::optional<FileInfo> info = info_of_handle(handle);
    CloseHandle(handle);
    return info;
}

bool remove_file(const std::string& name, Failure& failure) {
    if (DeleteFileW(wide(name).c_str())) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    failure = failure_of(error);
    return false;
}

bool rename_over(const std::string& from, const std::string& to, Failure& failure) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    failure = failure_of(GetLastError());
    return false;
}

// A rename with MOVEFILE_WRITE_THROUGH reaches the disk with its folder.
void sync_folder(const std::string&) {}

File create_temporary_file(const std::string& prefix, std::string& name, Failure& failure) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + six_letters();
        HANDLE handle = open_itself(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, 0, failure);
        if (handle != INVALID_HANDLE_VALUE) return File(bits_of(handle));
        if (failure.fault != Fault::exists) break;
    }
    return File();
}

std::optional<std::string> create_temporary_folder(const std::string& prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + six_letters();
        if (CreateDirectoryW(wide(name).c_str(), nullptr)) return name;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::nullopt;
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide((folder.empty() ? std::string(".") : folder) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::size_t last_separator(std::string_view name) { return name.find_last_of("/\\"); }

std::filesystem::path executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

namespace {

std::optional<std::filesystem::path> application_data() {
    const wchar_t* set = _wgetenv(L"APPDATA");
    if (!set || !*set) return std::nullopt;
    return std::filesystem::path(set);
}

}  // namespace

std::optional<std::filesystem::path> settings_home() { return application_data(); }
std::optional<std::filesystem::path> data_home() { return application_data(); }

std::string utf8_of(const std::filesystem::path& path) { return narrow(path.wstring()); }
std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(wide(utf8)); }

void sleep_until(std::chrono::steady_clock::time_point when) { std::this_thread::sleep_until(when); }

bool standard_error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

std::tm local_time(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide_arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide_arguments) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide_arguments[i]));
    LocalFree(wide_arguments);
    return arguments;
}

namespace {

constexpr std::array<int, 3> end_signals = {SIGTERM, SIGINT, SIGBREAK};

void exit_with_status_1(int) { std::_Exit(1); }

}  // namespace

void catch_end_signals(void (*handler)(int)) {
    for (int signal : end_signals) std::signal(signal, handler);
}

void restore_end_signals() {
    for (int signal : end_signals) std::signal(signal, SIG_DFL);
}

void end_by_signal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A message box is the process's own window: it goes with it.
void end_with_status_1_on_signals() {
    std::signal(SIGTERM, exit_with_status_1);
    std::signal(SIGINT, exit_with_status_1);
}

}  // namespace vx::platform
