#pragma once
// Checks, for the tests and fuzz targets, that a pilot file name stays inside
// the game folder: no separator, no "." or "..", only characters every file
// system takes.
#include <cstring>
#include <string>

namespace vx::test {

inline bool plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        (u != 0 && std::strchr("-_!#$&'()@^{}~%.", c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

}  // namespace vx::test
