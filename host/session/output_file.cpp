#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "folder_lock.h"
#include "recorded_folder.h"
#include "text_file.h"

namespace vx {

namespace {

std::string upper_case(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A game file by this name, in any case: on a system whose names ignore
// case, "vx.cfg" is the settings file.
bool game_file_name(const std::string& name) {
    const std::string upper = upper_case(name);
    if (upper.ends_with(".PLT") || upper.ends_with(".AVE")) return true;
    if (upper == folder_lock_file || game_text_file(upper)) return true;
    return std::any_of(delivered_files.begin(), delivered_files.end(),
                       [&](const char* file) { return upper == upper_case(file); });
}

}  // namespace

std::string output_name_fault(const std::string& name) {
    const std::string quoted = "'" + name + "'";
    if (name.empty()) return "no file name";
    const bool plain = name.front() != '.' && std::none_of(name.begin(), name.end(), [](char c) {
                           const auto u = static_cast<unsigned char>(c);
                           return c == '/' || c == '\\' || u < 32 || u == 127;
                       });
    if (!plain) return quoted + " is not a plain file name (no folder, no leading dot)";
    if (game_file_name(name)) return quoted + " is a file of the game's own";
    return {};
}

std::string output_path(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::FILE* open_output_file(const std::string& folder, const std::string& name, std::string& error) {
    const std::string path = output_path(folder, name);
    // Never through a link, and never waiting on a FIFO in the file's place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        // ENXIO: a FIFO that no one reads.
        error = errno == ELOOP   ? path + ": it is a link, not a file"
                : errno == ENXIO ? path + ": not a file"
                                 : path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    const char* refused = nullptr;
    const bool looked = ::fstat(fd, &info) == 0;
    if (looked && !S_ISREG(info.st_mode)) refused = "not a file";
    // A second name may be a file outside the output folder.
    else if (looked && info.st_nlink > 1) refused = "it is a hard link, not a file of its own";
    else if (!looked || ::ftruncate(fd, 0) != 0) refused = std::strerror(errno);
    std::FILE* file = refused ? nullptr : ::fdopen(fd, "wb");
    if (!file) {
        error = path + ": " + (refused ? refused : std::strerror(errno));
        ::close(fd);
    }
    return file;
}

bool close_output_file(std::FILE* file, const std::string& path, std::string& error) {
    const bool written = std::ferror(file) == 0;
    const int saved = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = path + ": " + std::strerror(written ? errno : saved);
    return false;
}

}  // namespace vx
