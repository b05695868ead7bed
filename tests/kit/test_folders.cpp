/*
 * Makes uniquely named folders and ties their lifetime to objects. GameFolder also moves the whole
 * process into its folder and back, so nested ones must end in reverse order.
 */
#include "test_folders.h"

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

// A new folder of its own in `base` (the temporary folder when empty),
// named `prefix` and six letters, on any system.
fs::path new_folder(const std::string& prefix, const fs::path& base) {
    // Seeded once per process; later calls continue the sequence and get new names.
    static std::mt19937 random{std::random_device{}()};
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    const fs::path folder = base.empty() ? fs::temp_directory_path() : base;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += letters[pick(random)];
        std::error_code error;
        // False without an error means the name is taken, so another is tried; a real error would
        // only repeat.
        if (fs::create_directory(folder / name, error)) return folder / name;
        if (error) break;
    }
    throw std::runtime_error("cannot make a temporary folder " + (folder / prefix).string() + "XXXXXX");
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& prefix, const fs::path& base) : path_(new_folder(prefix + "-", base)) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

GameFolder::GameFolder(Files files) : path_(new_folder("vx-game-", {})), previous_(fs::current_path()) {
    // The programs (VT_M, or VT_M.exe on Windows) stay where they are.
    const std::set<std::string> executables = {"VT_M", "VX_M", "ZEK2", "ZEK_D", "vx"};
    // For Files::none this walks the new, still empty folder, so nothing is copied.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(files == Files::none ? path_ : fs::path(VX_GAME_DIR))) {
        const std::string name = entry.path().filename().string();
        // The stem drops the extension, so "VT_M.exe" matches "VT_M". Subfolders are skipped as
        // well.
        if (!entry.is_regular_file() || executables.count(entry.path().stem().string())) continue;
        fs::copy_file(entry.path(), path_ / name);
    }
    fs::current_path(path_);
}

GameFolder::~GameFolder() {
    std::error_code ignored;
    // Leave the folder before removing it, as Windows does not delete a current folder. Errors are
    // ignored because a destructor must not throw.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void GameFolder::write(const std::string& name, const std::string& content) const {
    // Binary mode keeps "\r\n" as given on every system.
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + name);
}

std::string GameFolder::read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + name);
    std::ostringstream text;
    // An empty file sets the fail state of `text`, but str() still returns an empty string.
    text << file.rdbuf();
    return text.str();
}

bool GameFolder::exists(const std::string& name) const { return fs::exists(path_ / name); }

// Removing a file that is not there is no error.
void GameFolder::remove(const std::string& name) const { fs::remove(path_ / name); }

}  // namespace vx::test
