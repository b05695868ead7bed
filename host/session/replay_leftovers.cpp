#include "replay_leftovers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "folder_lock.h"
#include "platform.h"

namespace vx {

namespace {

using platform::Failure;
using platform::Fault;
using platform::FileInfo;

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

// Removes the folder `name` of `path` when it is stale, under its locks, so
// that no game can take it meanwhile.
void remove_if_stale(const std::filesystem::path& path, const std::string& name,
                     std::chrono::system_clock::time_point now) {
    const std::string folder_name = platform::utf8_of(path / name);
    const std::optional<FileInfo> info = platform::info_of(folder_name);
    if (!info || info->kind != FileInfo::Kind::folder || !info->owned || info->modified + stale_after >= now) return;
    Failure failure;
    platform::File folder = platform::open_folder(folder_name, failure);
    const std::optional<FileInfo> opened = folder.is_open() ? folder.info() : std::nullopt;
    if (!opened || !platform::same_file(*opened, *info)) return;
    // A game holds the folder itself; where folders take no lock, VX.LCK
    // alone tells.
    if (!folder.lock(false, failure) && failure.fault == Fault::busy) return;
    platform::File lock =
        platform::open_file(platform::utf8_of(path / name / folder_lock_file), platform::Open::read, failure);
    // No lock file, or a link that no game would lock: nobody's. Any other
    // lock file that cannot be locked may be a running game's.
    if (!lock.is_open() && failure.fault != Fault::missing && failure.fault != Fault::link) return;
    if (lock.is_open() && !lock.lock(false, failure)) return;
    std::error_code ignored;
    std::filesystem::remove_all(path / name, ignored);
}

}  // namespace

void remove_stale_replay_folders(const std::filesystem::path& temp_folder, std::chrono::system_clock::time_point now) {
    for (const std::string& name : platform::folder_names(platform::utf8_of(temp_folder)))
        if (replay_folder_name(name)) remove_if_stale(temp_folder, name, now);
}

}  // namespace vx
