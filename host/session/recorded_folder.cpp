/*
 * Carries the game folder through a recording and back. read_game_folder takes the bytes of the
 * text files and the hashes of the sound files, and recorded_folder_lines turns them into setup
 * lines. RecordedFolderReader rebuilds the same RecordedFolder from those lines, and ReplayFolder
 * lays it out on disk as the current folder. Both directions use the same name tests and size
 * limits, so a change to one side has to be made on the other. The reader keeps state from line to
 * line: a file must have all its bytes before the next file or sound line.
 */
#include "recorded_folder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "campaign_progress.h"
#include "frame_hash.h"
#include "mission_file.h"
#include "pilot_files.h"
#include "platform.h"
#include "recording_limits.h"
#include "replay_leftovers.h"
#include "settings.h"
#include "text_file.h"

namespace vx {

namespace {

// The longest pilot file stem: every character of a callsign as %XX.
constexpr std::size_t longest_stem = 3 * max_callsign_length;
// 40 bytes make 80 hex digits on a line. The reader does not depend on this number: it takes any
// even count of digits up to what the file still lacks.
constexpr std::size_t bytes_per_data_line = 40;

// A character pilot_file_stem leaves in a stem, with the % of its %XX.
bool stem_character(char c) { return c == '%' || plain_stem_character(c); }

// The whole file; nullopt when it cannot be read.
std::optional<std::string> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

std::uint64_t hash_of(const std::string& bytes) { return fnv1a_64(bytes.data(), bytes.size()); }

// symlink_status does not follow links, so a link to a regular file is not one here. An entry that
// is missing or cannot be examined gives false too.
bool regular_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing writes out what is still buffered, so the check has to come after it: a full disk
    // may show only now.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

bool game_text_file(const std::string& name) {
    for (const char* fixed : {settings_file, active_pilot_file, mission_file, current_mission_file, "CAMP1.VTX"})
        if (name == fixed) return true;
    // The two endings have four characters each, which is what the stem is cut by. A bare ".PLT"
    // leaves an empty stem and is refused.
    if (!name.ends_with(".PLT") && !name.ends_with(".AVE")) return false;
    const std::string stem = name.substr(0, name.size() - 4);
    return !stem.empty() && stem.size() <= longest_stem && std::all_of(stem.begin(), stem.end(), stem_character);
}

bool delivered_sound_file(const std::string& name) {
    // delivered_files may name game text files as well; leaving those out keeps the names in
    // RecordedFolder::files and RecordedFolder::sounds apart.
    return !game_text_file(name) &&
           std::any_of(delivered_files.begin(), delivered_files.end(), [&](const char* file) { return name == file; });
}

RecordedFolder read_game_folder(const std::filesystem::path& folder) {
    RecordedFolder recorded;
    std::error_code error;
    std::size_t carried = 0;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception; the sounds below then all come out as none.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!game_text_file(name) || !regular_file(entry.path())) continue;
        // The size is asked for before the file is read, so one that is too large is refused
        // without being loaded.
        const std::uintmax_t size = std::filesystem::file_size(entry.path(), error);
        if (error) continue;
        if (size > max_carried_file_bytes)
            throw FolderTooLarge(name + " is larger than " + size_text(max_carried_file_bytes) +
                                 ", the most a recording carries of one file");
        carried += static_cast<std::size_t>(size);
        if (carried > max_carried_folder_bytes)
            throw FolderTooLarge("the game files come to more than " + size_text(max_carried_folder_bytes) +
                                 ", the most a recording carries");
        if (auto bytes = file_bytes(entry.path())) recorded.files[name] = *bytes;
    }
    for (const char* name : delivered_files) {
        if (!delivered_sound_file(name)) continue;
        std::optional<std::string> bytes;
        if (regular_file(folder / name)) bytes = file_bytes(folder / name);
        // A missing or unreadable sound file still gets an entry, without a hash, so that a replay
        // knows to leave it out.
        recorded.sounds[name] = bytes ? std::optional<std::uint64_t>(hash_of(*bytes)) : std::nullopt;
    }
    return recorded;
}

std::vector<std::string> recorded_folder_lines(const RecordedFolder& recorded) {
    static constexpr char digits[] = "0123456789abcdef";
    std::vector<std::string> lines;
    for (const auto& [name, bytes] : recorded.files) {
        // A # would start a comment after the blank.
        std::string written;
        for (char c : name) written += c == '#' ? std::string("\\x23") : std::string(1, c);
        // The size goes first because the reader counts down from it. A file of 100 bytes gets
        // data lines of 40, 40 and 20 bytes; an empty file gets none.
        lines.push_back("file " + written + " " + std::to_string(bytes.size()));
        for (std::size_t start = 0; start < bytes.size(); start += bytes_per_data_line) {
            std::string line = "data ";
            for (std::size_t i = start; i < std::min(bytes.size(), start + bytes_per_data_line); ++i) {
                const auto byte = static_cast<unsigned char>(bytes[i]);
                line += digits[byte >> 4];
                line += digits[byte & 15];
            }
            lines.push_back(line);
        }
    }
    for (const auto& [name, hash] : recorded.sounds)
        lines.push_back("sound " + name + " " + (hash ? hash_text(*hash) : std::string("none")));
    return lines;
}

std::string RecordedFolderReader::file(const std::string& written_name, std::size_t size) {
    if (std::string missing = whole(); !missing.empty()) return missing;
    // The name as written, with each \x23 read back as #.
    std::string name;
    for (std::size_t i = 0; i < written_name.size();) {
        const bool hash = written_name.compare(i, 4, "\\x23") == 0;
        name += hash ? '#' : written_name[i];
        i += hash ? 4 : 1;
    }
    // The test is on the decoded name, since that is the one ReplayFolder joins to its folder when
    // it writes the file.
    if (!game_text_file(name))
        return "file: '" + written_name +
               "' is not a file of the game folder (the settings, pilot, mission and campaign files, a plain name "
               "without a folder)";
    if (folder_.files.count(name)) return "file: " + name + " is given twice";
    if (size > max_carried_file_bytes)
        return "file: " + name + " is larger than " + size_text(max_carried_file_bytes) +
               ", the most a recording carries of one file";
    // This counts the announced size, before any data line. The limit for one file was checked
    // first, so a huge number cannot wrap the sum.
    carried_ += size;
    if (carried_ > max_carried_folder_bytes)
        return "file: the files come to more than " + size_text(max_carried_folder_bytes) +
               ", the most a recording carries";
    // A std::map does not move its entries when others are added, so the pointer holds while the
    // data lines come in.
    open_ = &folder_.files[name];
    left_ = size;
    // An empty file is whole at once and takes no data lines.
    if (left_ == 0) open_ = nullptr;
    return {};
}

std::string RecordedFolderReader::data(const std::string& hex) {
    if (!open_) return "data: no file is open (a file line comes first)";
    if (hex.size() % 2 != 0 || hex.size() / 2 > left_)
        return "data: " + std::to_string(hex.size() / 2) + " bytes, the file lacks " + std::to_string(left_);
    // The line is decoded aside first, so a refused one leaves the file and left_ as they were.
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // Both digits must be used up: for "1g" from_chars reads the 1 and stops without an error,
        // and only the end pointer shows it.
        if (error != std::errc() || end != hex.data() + i + 2) return "data: not hex digits: '" + hex + "'";
        bytes += static_cast<char>(byte);
    }
    *open_ += bytes;
    left_ -= bytes.size();
    if (left_ == 0) open_ = nullptr;
    return {};
}

std::string RecordedFolderReader::sound(const std::string& name, const std::string& hash) {
    if (std::string missing = whole(); !missing.empty()) return missing;
    if (!delivered_sound_file(name)) return "sound: '" + name + "' is not a delivered sound file";
    std::optional<std::uint64_t> value;
    if (hash != "none") {
        std::uint64_t parsed = 0;
        const auto [end, error] = std::from_chars(hash.data(), hash.data() + hash.size(), parsed, 16);
        // The length is checked as well, because a short text such as "1f" would parse without an
        // error.
        if (hash.size() != 16 || error != std::errc() || end != hash.data() + hash.size())
            return "sound: bad hash '" + hash + "'";
        value = parsed;
    }
    folder_.sounds[name] = value;
    return {};
}

// file and sound ask this before they take a new line. After the last line the caller has to ask
// it, as no later command would reveal the gap.
std::string RecordedFolderReader::whole() const {
    if (!open_) return {};
    return "file: " + std::to_string(left_) + " bytes of it are missing (data lines)";
}

ReplayFolder::ReplayFolder(const RecordedFolder& recorded, const std::filesystem::path& data, std::ostream& warnings)
    : previous_(std::filesystem::current_path()) {
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // What replays that were killed outright left behind.
    remove_stale_replay_folders(temporary, std::chrono::system_clock::now());
    // The name must keep the start that remove_stale_replay_folders looks for, or folders left
    // behind would no longer be found.
    const std::optional<std::string> made =
        platform::create_temporary_folder(platform::utf8_of(temporary / "vx-replay-"));
    if (!made) throw std::runtime_error("cannot make a folder for the replay in " + platform::utf8_of(temporary));
    path_ = platform::path_of(*made);
    try {
        for (const auto& [name, hash] : recorded.sounds) {
            // The recording had no such file, so it is not copied even when `data` has one.
            if (!hash) continue;
            const std::optional<std::string> bytes =
                regular_file(data / name) ? file_bytes(data / name) : std::optional<std::string>();
            if (!bytes) {
                warnings << "Warning: " << name << " is missing from " << data.string()
                         << "; the replay goes on without it and may differ from the recording\n";
                continue;
            }
            if (hash_of(*bytes) != *hash) {
                warnings << "Warning: " << name << " in " << data.string() << " is not the one recorded (hash "
                         << hash_text(hash_of(*bytes)) << ", recorded " << hash_text(*hash)
                         << "); the replay may differ from the recording\n";
            }
            // A file with another hash is still copied, after its warning.
            write_file(path_ / name, *bytes);
        }
        for (const auto& [name, bytes] : recorded.files) write_file(path_ / name, bytes);
        // The switch comes last, so a failure before it leaves the current folder as it was.
        std::filesystem::current_path(path_);
    } catch (const std::exception&) {
        // The destructor does not run for an object whose constructor throws, so the half-filled
        // folder is removed here.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        throw;
    }
}

ReplayFolder::~ReplayFolder() {
    std::error_code ignored;
    // The folder is left before it is removed, since some systems refuse to delete the current
    // folder. The error codes keep the destructor from throwing.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vx
