// Pilot record files: the totals either report a fault or are read, and a
// mission appended to any readable file adds exactly its own line.
#include "control.h"
#include "fuzz_folder.h"
#include "pilot_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file("ACE.PLT", data, size);
    fuzz::write_file("ACE.AVE", data, size);
    PilotTotals before;
    try {
        before = read_pilot_totals("ACE   ");
    } catch (const FatalError&) {
        return 0;
    }
    append_mission_result("ACE   ", 5, -1);
    const PilotTotals after = read_pilot_totals("ACE   ");
    fuzz::require(after.kills == before.kills + 5);
    fuzz::require(after.accuracy == before.accuracy);  // -1 is no value
    return 0;
}
