#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "programs.h"

namespace vx::test {

namespace {

// The tests and every game they start keep their host settings in a folder
// of their own, never in the user's ~/.config.
struct OwnConfigFolder {
    ScratchFolder folder{"vx-config"};
    OwnConfigFolder() { setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1); }
};
const OwnConfigFolder own_config_folder;

}  // namespace

// --- in-process runs

RunResult run_script(const std::string& first_program, const std::string& script, HeadlessOptions options) {
    std::istringstream in(script);
    std::ostringstream out, err;
    RunResult result;
    result.status = run_headless(in, out, err, options, first_program, make_program);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace vx::test
