#include "fuzz_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_folders.h"

namespace vx::fuzz {

void enter_private_folder() {
    // A memory file system where there is one: the readers write and flush
    // files, and a disk would make every run slow. Removed at exit.
    static const test::ScratchFolder folder("vx-fuzz", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "");
    static bool entered = false;
    if (entered) return;
    std::filesystem::current_path(folder.path());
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
