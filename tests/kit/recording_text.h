#pragma once
// The text of a recording, cut short: for tests and benchmarks that want a
// part of a recorded session. Free of the game's libraries.
#include <cstdint>
#include <string>

namespace vx::test {

// The script's lines through frame boundary `last` (the first boundary,
// before the first command, counted as 0): its run lines counted, the last
// one cut short there, and nothing after it.
std::string script_through(const std::string& script, std::int64_t last);

}  // namespace vx::test
