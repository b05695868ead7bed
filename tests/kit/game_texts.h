#pragma once
// Texts of the game files that combat tests and benchmarks write into a
// game folder of their own.
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

// Settings file text: detail, sound, frame pacing, joystick.
inline std::string settings_text(int detail, int sound, int pacing, int joystick) {
    std::ostringstream s;
    s << ' ' << detail << " \r\n " << sound << " \r\n " << pacing << " \r\n " << joystick << " \r\n";
    return s.str();
}

// Mission file text: wingmen, the craft of each waypoint, ground target, kind.
inline std::string mission_text(int wingmen, const std::vector<int>& craft, int ground_target,
                                const std::string& kind = "REGULAR") {
    std::ostringstream s;
    s << ' ' << wingmen << " \r\n " << craft.size() << " \r\n";
    for (const int c : craft) s << ' ' << c << " \r\n";
    s << ' ' << ground_target << " \r\n" << kind << "\r\n";
    return s.str();
}

// An effect file of 26 effects whose registers all stay silent.
inline std::string silent_effects_text() {
    std::string effects;
    for (int n = 0; n < 26; ++n) {
        for (int k = 0; k < 15; ++k) effects += "&h20";
        effects += "&h00\r\n";
    }
    return effects;
}

}  // namespace vx::test
