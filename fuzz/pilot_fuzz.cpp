// PILOT.DAT: the active callsign either is refused or names pilot files that
// lie in the game folder.
#include "control.h"
#include "fuzz_folder.h"
#include "pilot_files.h"
#include "plain_file_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    using test::plain_file_name;
    fuzz::enter_private_folder();
    fuzz::write_file(active_pilot_file, data, size);
    try {
        const std::string callsign = read_active_callsign();
        // Plain names whatever the callsign; every writer then refuses a faulty one.
        fuzz::require(plain_file_name(kills_file(callsign)));
        fuzz::require(plain_file_name(accuracy_file(callsign)));
        check_callsign(callsign);
        fuzz::require(callsign_fault(callsign).empty());
    } catch (const FatalError&) {}
    return 0;
}
