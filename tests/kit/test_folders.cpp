/*
 * Makes throwaway folders with mkdtemp and deletes them in the destructors. The game folder also
 * becomes the process's current directory, so a program under test that opens files by bare name
 * finds them there. That directory is shared by the whole process, so nested game folders must go
 * in reverse order of their making.
 */
#include "test_folders.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vx::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& prefix, const fs::path& base) {
    std::string pattern = ((base.empty() ? fs::temp_directory_path() : base) / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so it needs the writable buffer and `pattern` then
    // holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

GameFolder::GameFolder(Files files) : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "vx-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary game folder");
    path_ = pattern;
    const std::set<std::string> executables = {"VT_M", "VX_M", "ZEK2", "ZEK_D"};
    // With Files::none the loop walks the new, still empty folder and so copies nothing.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(files == Files::none ? path_ : fs::path(VX_GAME_DIR))) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || executables.count(name)) continue;
        fs::copy_file(entry.path(), path_ / name);
    }
    // Done after the copying, so that a relative VX_GAME_DIR is still resolved against the old
    // directory.
    fs::current_path(path_);
}

GameFolder::~GameFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void GameFolder::write(const std::string& name, const std::string& content) const {
    // Binary mode keeps the "\r\n" line ends of the game's texts as given.
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + name);
}

std::string GameFolder::read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool GameFolder::exists(const std::string& name) const { return fs::exists(path_ / name); }

void GameFolder::remove(const std::string& name) const { fs::remove(path_ / name); }

}  // namespace vx::test
