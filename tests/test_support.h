#pragma once
// Helpers of the end-to-end tests: in-process headless runs, file texts, and
// the test kit (folders and child processes).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "child_process.h"
#include "host_headless.h"
#include "test_folders.h"
#include "wait.h"
#include "x_server.h"

namespace vx::test {

// Runs the system from first_program on the headless host in this process,
// in the current directory, with the script given as text.
RunResult run_script(const std::string& first_program, const std::string& script, HeadlessOptions options = {});

// A recorded session replayed headless from VT_M in a fresh game folder: the
// run, its frame hashes and every file the folder holds after it.
struct HeadlessReplay {
    RunResult run;
    std::string frame_hashes;
    std::map<std::string, std::string> files;
};
HeadlessReplay replay_in_fresh_folder(const std::string& script);

// Every regular file of a folder by name, with its content.
std::map<std::string, std::string> files_of(const std::filesystem::path& folder);

// The whole content of a file ("" when it cannot be read), and a text's lines.
std::string read_file(const std::filesystem::path& path);
std::vector<std::string> lines_of(const std::string& text);

// A PNG's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};
Pixels read_png(const std::filesystem::path& path);

}  // namespace vx::test
