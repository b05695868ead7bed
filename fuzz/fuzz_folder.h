#pragma once
// Shared by the fuzz targets: each input becomes the content of one game file
// in a private folder, and a reader of the game reads it. A fault the reader
// reports (FatalError) is an answer; a crash, a sanitizer report or a broken
// promise (trap) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::fuzz {

// Makes a fresh temporary folder the current one, once per process.
void enter_private_folder();

void write_file(const std::string& name, const std::uint8_t* data, std::size_t size);
void write_file(const std::string& name, const std::string& content);
std::string read_file(const std::string& name);

// Stops the run as a finding when a promise of the reader does not hold.
inline void require(bool promise) {
    if (!promise) __builtin_trap();
}

}  // namespace vx::fuzz
