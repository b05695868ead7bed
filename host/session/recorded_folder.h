#pragma once
// The game folder a recording carries, so that anyone can replay it: the
// game's text files as they were when recording began (settings, active
// pilot, every pilot's records, mission and campaign files), byte for byte,
// and a hash of each delivered sound file, which is not copied.
//
// In the script they are setup lines at its top:
//
//   file NAME SIZE     a game file of SIZE bytes, given by the lines after it
//   data HEX           up to 40 of its bytes as hex digits
//   sound NAME HASH    a delivered sound file and the FNV-1a 64 of its bytes
//                      (16 hex digits), or `none` when the folder had none
//
// A replay of such a recording runs in a fresh temporary folder made from
// the delivered sound files and the recorded files (ReplayFolder), never in
// the player's own.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "end_signals.h"

namespace vx {

struct RecordedFolder {
    // The game's text files by name, with their bytes.
    std::map<std::string, std::string> files;
    // Each delivered sound file's hash; none when the folder had no such file.
    std::map<std::string, std::optional<std::uint64_t>> sounds;

    bool empty() const { return files.empty() && sounds.empty(); }
};

// Whether `name` is a text file the game reads or writes: VX.CFG, PILOT.DAT,
// MISSION.DAT, CURRENT.VTX, CAMP1.VTX, or a pilot's record file (a name as
// pilot_file_stem makes it, with .PLT or .AVE). Such a name is a plain name
// of the game folder: no folder, no "..", no leading dot.
bool game_text_file(const std::string& name);
// Whether `name` is one of the delivered sound files (the delivered files
// that are not game text files).
bool delivered_sound_file(const std::string& name);

// The game files of `folder` now: every regular file that is a game text
// file, and the hash of each delivered sound file. Throws FolderTooLarge
// when they are more than a recording carries.
struct FolderTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};
RecordedFolder read_game_folder(const std::filesystem::path& folder);

// The setup lines that carry `recorded`, in the order a replay reads them.
std::vector<std::string> recorded_folder_lines(const RecordedFolder& recorded);

// The folder read back from those lines, one line at a time. Each call
// returns why its line is refused (the message of a script error, naming
// the command), or empty text.
class RecordedFolderReader {
public:
    // `file NAME SIZE`: NAME as written (\x23 for #). The file before it
    // must be whole.
    std::string file(const std::string& written_name, std::size_t size);
    // `data HEX`: more bytes of the file named last.
    std::string data(const std::string& hex);
    // `sound NAME HASH`: HASH 16 hex digits, or "none".
    std::string sound(const std::string& name, const std::string& hash);
    // Empty when the file named last has all its bytes; else how many it
    // lacks.
    std::string whole() const;
    const RecordedFolder& folder() const { return folder_; }

private:
    RecordedFolder folder_;
    // The file whose bytes are still to come, and how many.
    std::string* open_ = nullptr;
    std::size_t left_ = 0;
    std::size_t carried_ = 0;
};

// A fresh temporary game folder for a replay, the current folder while the
// object lives: the delivered sound files from `data` (those the recording
// had), and the recorded files. A sound file of `data` that differs from the
// recorded one, or is missing, gets a warning on `warnings`; the replay goes
// on, and may then show other pictures than were recorded. Throws
// std::runtime_error when the folder cannot be made. While it lives, an
// ending signal stops the run at its next boundary (end_signals.h), so that
// the folder is removed before the process ends.
class ReplayFolder {
public:
    ReplayFolder(const RecordedFolder& recorded, const std::filesystem::path& data, std::ostream& warnings);
    // Back to the folder that was current before, and the temporary folder
    // removed with everything in it.
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    // Made first and let go last, around the folder's whole life.
    EndSignals signals_;
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace vx
