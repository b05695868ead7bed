// Entry point of the four executables; each starts the system at its own
// program (VX_FIRST_PROGRAM).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host_headless.h"
#include "host_window.h"
#include "options.h"
#include "programs.h"

namespace {

int run_headless_system(const vx::LaunchOptions& o) {
    vx::HeadlessOptions headless;
    if (o.out_dir) headless.out_dir = *o.out_dir;
    headless.seed = o.seed;
    std::istringstream no_script;
    std::ifstream script_file;
    std::istream* script = &no_script;
    if (o.script && *o.script == "-") {
        script = &std::cin;
    } else if (o.script) {
        script_file.open(*o.script, std::ios::binary);
        if (!script_file) {
            std::cerr << VX_FIRST_PROGRAM << ": cannot read script " << *o.script << '\n';
            return 2;
        }
        script = &script_file;
    }
    return vx::run_headless(*script, std::cout, std::cerr, headless, VX_FIRST_PROGRAM, vx::make_program);
}

}  // namespace

int main(int argc, char** argv) {
    const vx::ParsedOptions parsed = vx::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << VX_FIRST_PROGRAM << ": " << parsed.error << "\nTry " << VX_FIRST_PROGRAM << " --help\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << vx::usage_text(VX_FIRST_PROGRAM);
        return 0;
    }
    if (parsed.options.headless) return run_headless_system(parsed.options);
    vx::WindowOptions window;
    window.seed = parsed.options.seed;
    return vx::run_window(window, VX_FIRST_PROGRAM, vx::make_program);
}
