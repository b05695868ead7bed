#pragma once
// CURRENT.VTX: the number of the campaign mission to fly next.

namespace vx {

inline constexpr const char* current_mission_file = "CURRENT.VTX";
inline constexpr float first_campaign_mission = 1000;
inline constexpr float last_campaign_mission = 1009;

// The number in CURRENT.VTX. A number that is not a whole number from the
// first to the last campaign mission is fatal, naming the file.
float read_current_mission();
// After a campaign mission: when every target was destroyed the number goes
// up by one, at most to the last mission; the file is rewritten either way.
void advance_campaign(float targets_destroyed, float target_count);

}  // namespace vx
