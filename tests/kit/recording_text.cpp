/*
 * Cuts a script by adding up its run counts: with `last` 15, "run 10", "buttons 1", "run 10"
 * becomes "run 10", "buttons 1", "run 5".
 */
#include "recording_text.h"

#include <algorithm>
#include <sstream>

namespace vx::test {

std::string script_through(const std::string& script, std::int64_t last) {
    std::istringstream lines(script);
    std::string line, kept;
    std::int64_t reached = 0;
    // Stops as soon as the boundary is reached, so commands standing right after it are dropped
    // too.
    while (reached < last && std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;
        std::int64_t count = 0;
        if (words >> command && command == "run" && words >> count) {
            count = std::min(count, last - reached);
            reached += count;
            line = "run " + std::to_string(count);
        }
        kept += line + "\n";
    }
    return kept;
}

}  // namespace vx::test
