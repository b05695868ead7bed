// CURRENT.VTX: the mission end either reports a fault, leaving the file as it
// was, or rewrites it with one number; a number read is a campaign mission.
#include <algorithm>

#include "campaign_progress.h"
#include "control.h"
#include "fuzz_folder.h"
#include "number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file(current_mission_file, data, size);
    const std::string before = fuzz::read_file(current_mission_file);
    float mission = 0;
    try {
        mission = read_current_mission();
    } catch (const FatalError&) {
        try {
            advance_campaign(1, 1);
        } catch (const FatalError&) {}
        fuzz::require(fuzz::read_file(current_mission_file) == before);
        return 0;
    }
    fuzz::require(mission >= first_campaign_mission && mission <= last_campaign_mission);
    advance_campaign(1, 1);
    fuzz::require(fuzz::read_file(current_mission_file) ==
                  number_text(std::min(mission + 1, last_campaign_mission)) + "\r\n");
    return 0;
}
