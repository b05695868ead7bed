#include "fuzz_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vx::fuzz {

namespace {

std::string private_folder;

void remove_private_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(private_folder, ignored);
}

}  // namespace

void enter_private_folder() {
    static bool entered = false;
    if (entered) return;
    // A memory file system where there is one: the readers write and flush
    // files, and a disk would make every run slow.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vx-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr);
    std::filesystem::current_path(pattern);
    private_folder = pattern;
    std::atexit(remove_private_folder);
    entered = true;
}

void write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    require(static_cast<bool>(file));
}

void write_file(const std::string& name, const std::string& content) {
    write_file(name, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
}

std::string read_file(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace vx::fuzz
