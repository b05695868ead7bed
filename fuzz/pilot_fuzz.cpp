// PILOT.DAT: the active callsign either is refused or names pilot files that
// lie in the game folder.
#include <cstring>

#include "control.h"
#include "fuzz_folder.h"
#include "pilot_files.h"

namespace {

// A file name of the folder itself: no separator, no "." or "..", only
// characters every file system takes.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        (u != 0 && std::strchr("-_!#$&'()@^{}~%.", c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file(active_pilot_file, data, size);
    try {
        const std::string callsign = read_active_callsign();
        // The combat program appends to these files whatever the callsign.
        fuzz::require(plain_file_name(kills_file(callsign)));
        fuzz::require(plain_file_name(accuracy_file(callsign)));
        check_callsign(callsign);
        fuzz::require(callsign_fault(callsign).empty());
    } catch (const FatalError&) {
    }
    return 0;
}
