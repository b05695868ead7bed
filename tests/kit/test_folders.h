#pragma once
// The test kit's folders: a scratch folder, and a game folder that is the
// current folder while it lives. Free of the hosts, so that every test
// binary can use them.
#include <filesystem>
#include <string>

namespace vx::test {

// A fresh temporary folder, removed with everything in it when the object
// goes; the current folder stays where it is. Made in `base`, or else in the
// system's temporary folder.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "vx-scratch", const std::filesystem::path& base = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh game folder that is the current folder while the object lives:
// with a copy of the delivered data files, or empty.
class GameFolder {
public:
    enum class Files { delivered, none };
    explicit GameFolder(Files files = Files::delivered);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void write(const std::string& name, const std::string& content) const;
    // The whole file; throws when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace vx::test
