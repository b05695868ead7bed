#include "player_folder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform.h"
#include "text_file.h"

namespace vx {

namespace {

// A copy in progress: "." and the file's name, a dot and six letters.
bool copy_of(std::string_view name, std::string_view file) {
    constexpr std::size_t letters = 6;
    return name.size() == file.size() + 2 + letters && name.starts_with(".") && name.substr(1, file.size()) == file &&
           name[file.size() + 1] == '.';
}

// Copies `from` into a new file in `folder` and renames it to `to`.
std::string copy_whole(const std::filesystem::path& from, const std::filesystem::path& folder,
                       const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return "cannot read " + platform::utf8_of(from);
    platform::Failure failure;
    std::string copy;
    platform::File file =
        platform::create_temporary_file(platform::utf8_of(folder / ("." + name + ".")), copy, failure);
    if (!file.is_open()) return "cannot write into " + platform::utf8_of(folder) + ": " + failure.text;
    const bool written = file.write_all(bytes) && file.sync();
    file.close();
    if (written && platform::rename_over(copy, platform::utf8_of(folder / name), failure)) return {};
    platform::remove_file(copy, failure);
    return "cannot write " + platform::utf8_of(folder / name);
}

}  // namespace

std::optional<std::filesystem::path> player_folder() {
    const std::optional<std::filesystem::path> home = platform::data_home();
    if (!home) return std::nullopt;
    return *home / "vx";
}

std::string fill_player_folder(const std::filesystem::path& folder, const std::filesystem::path& data) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::optional<platform::FileInfo> made = platform::info_of(platform::utf8_of(folder));
    if (!made || made->kind != platform::FileInfo::Kind::folder)
        return "cannot make the game folder " + platform::utf8_of(folder);
    const std::vector<std::string> present = platform::folder_names(platform::utf8_of(folder));
    const auto day_ago = std::chrono::system_clock::now() - std::chrono::hours(24);
    for (const std::string name : delivered_files) {
        const std::filesystem::path file = data / name;
        for (const std::string& other : present) {
            const std::string path = platform::utf8_of(folder / platform::path_of(other));
            const std::optional<platform::FileInfo> left = platform::info_of(path);
            platform::Failure ignored;
            if (copy_of(other, name) && left && left->kind == platform::FileInfo::Kind::file &&
                left->modified < day_ago)
                platform::remove_file(path, ignored);
        }
        if (platform::info_of(platform::utf8_of(folder / platform::path_of(name)))) continue;
        std::string fault = copy_whole(file, folder, name);
        if (!fault.empty()) return fault;
    }
    return {};
}

std::vector<std::string> caller_paths(const std::vector<std::string>& args, const std::filesystem::path& from) {
    constexpr std::array<std::string_view, 8> file_options = {"--script", "--out",    "--record", "--frame-hashes",
                                                              "--config", "--replay", "--check",  "--export"};
    std::vector<std::string> out;
    bool names_file = false;
    for (const std::string& a : args) {
        const std::filesystem::path path = platform::path_of(a);
        if (names_file && a != "-" && path.is_relative()) out.push_back(platform::utf8_of(from / path));
        else out.push_back(a);
        names_file = std::find(file_options.begin(), file_options.end(), a) != file_options.end();
    }
    return out;
}

}  // namespace vx
