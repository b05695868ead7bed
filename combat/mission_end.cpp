// The end of a mission flown past its last waypoint: the pilot's record,
// the campaign's progress, and back to mission preparation.
#include "campaign_progress.h"
#include "combat.h"
#include "pilot_files.h"
#include "rounding.h"

namespace vx {

void Combat::end_mission() {
    // The silencing effect plays whatever the sound setting.
    fm.play_fm_effect(25);
    const std::string callsign = read_active_callsign();
    append_mission_result(callsign, world.kills, mission_accuracy());
    if (world.mission_kind != "REGULAR") advance_campaign(world.kills, world.enemy_total);
    start_program("VX_M");
}

// Hits per volley as a whole per cent; 0 when nothing was fired or hit.
float Combat::mission_accuracy() const {
    if (world.hits == 0 || world.volleys_fired == 0) return 0;
    return static_cast<float>(round_even(100 * world.hits / world.volleys_fired));
}

}  // namespace vx
