/*
 * Decides which names a script may write and opens and closes those files. The caller runs
 * output_name_fault first, since open_output_file does not look at the name itself, only at what
 * stands in its place. Errors come back as text that starts with the path, ready to be shown.
 */
#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "folder_lock.h"
#include "platform.h"
#include "recorded_folder.h"
#include "text_file.h"

namespace vx {

namespace {

// Changes ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale.
std::string upper_case(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A game file by this name, in any case: on a system whose names ignore
// case, "vx.cfg" is the settings file.
bool game_file_name(const std::string& name) {
    // "a.plt" becomes "A.PLT" and is caught by its ending. The lock file's name is compared as it
    // stands, while the delivered names are raised to upper case as well.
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
    // front() needs the empty check above. The bytes are compared as unsigned because a signed
    // char from 128 up would be negative and count as a control character; this way UTF-8 names
    // pass.
    const bool plain = name.front() != '.' && std::none_of(name.begin(), name.end(), [](char c) {
                           const auto u = static_cast<unsigned char>(c);
                           return c == '/' || c == '\\' || u < 32 || u == 127;
                       });
    if (!plain) return quoted + " is not a plain file name (no folder, no leading dot)";
    if (game_file_name(name)) return quoted + " is a file of the game's own";
    return {};
}

std::string output_path(const std::string& folder, const std::string& name) {
    // "shots" and "a.png" give "shots/a.png"; "shots/" gets no second slash, and an empty folder
    // leaves the bare name.
    return folder.empty() || folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::FILE* open_output_file(const std::string& folder, const std::string& name, std::string& error) {
    using platform::Fault;
    using platform::FileInfo;
    const std::string path = output_path(folder, name);
    // Never through a link, and never waiting on a FIFO in the file's place.
    platform::Failure failure;
    // Opened without emptying: the old content goes only at truncate below, once the kind and the
    // link count have been accepted.
    platform::File file = platform::open_file(path, platform::Open::write | platform::Open::create, failure);
    if (!file.is_open()) {
        error = failure.fault == Fault::link         ? path + ": it is a link, not a file"
                : failure.fault == Fault::not_a_file ? path + ": not a file"
                                                     : path + ": " + failure.text;
        return nullptr;
    }
    const std::optional<FileInfo> info = file.info();
    std::string refused;
    if (info && info->kind != FileInfo::Kind::file) refused = "not a file";
    // A second name may be a file outside the output folder.
    else if (info && info->links > 1) refused = "it is a hard link, not a file of its own";
    else if (!info || !file.truncate(0)) refused = std::strerror(errno);
    std::FILE* stream = refused.empty() ? file.to_stream("wb") : nullptr;
    if (!stream) error = path + ": " + (refused.empty() ? std::strerror(errno) : refused);
    return stream;
}

bool close_output_file(std::FILE* file, const std::string& path, std::string& error) {
    // errno is saved because fclose may change it. fclose runs even after a failed write, and
    // buffered bytes may meet a full disk only there. The stream must not be used afterwards,
    // whatever the result.
    const bool written = std::ferror(file) == 0;
    const int saved = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = path + ": " + std::strerror(written ? errno : saved);
    return false;
}

}  // namespace vx
