#pragma once
// A temporary copy of the game folder's data files (not the executables),
// the current directory while it lives, for benchmarks that run the game's
// programs.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

class GameFolderCopy {
public:
    GameFolderCopy() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-bench-game-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary game folder");
        path_ = pattern;
        const std::set<std::string> executables = {"VT_M", "VX_M", "ZEK2", "ZEK_D"};
        for (const auto& entry : std::filesystem::directory_iterator(VX_GAME_DIR)) {
            if (!entry.is_regular_file() || executables.count(entry.path().filename().string())) continue;
            std::filesystem::copy_file(entry.path(), path_ / entry.path().filename());
        }
        std::filesystem::current_path(path_);
    }
    ~GameFolderCopy() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    GameFolderCopy(const GameFolderCopy&) = delete;
    GameFolderCopy& operator=(const GameFolderCopy&) = delete;

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << content;
    }

    // An executable of the game folder.
    static std::string executable(const std::string& name) { return std::string(VX_GAME_DIR) + "/" + name; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
