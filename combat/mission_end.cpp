// The end of a mission flown past its last waypoint: the pilot's record,
// the campaign's progress, and back to mission preparation.
#include "campaign_progress.h"
#include "combat.h"
#include "mission_file.h"
#include "pilot_files.h"
#include "rounding.h"

namespace vx {

void CombatProgram::end_mission() {
    // The silencing effect plays whatever the sound setting.
    fm.play_fm_effect(25);
    const std::string callsign = read_active_callsign();
    append_mission_result(callsign, world.kills, mission_accuracy());
    if (is_campaign_kind(world.mission_kind)) advance_campaign(world.kills, world.enemy_total);
    start_program("VX_M");
}

// The player's own shots that struck an enemy craft, as a whole per cent of
// the shots fired (0..100); 0 when nothing was fired or hit. The wingmen's
// hits, which count in `hits`, are no part of the pilot's gunnery.
float CombatProgram::mission_accuracy() const {
    if (world.player_shots_hit == 0 || world.player_shots_fired == 0) return 0;
    return static_cast<float>(round_even(100 * world.player_shots_hit / world.player_shots_fired));
}

}  // namespace vx
