#pragma once
// MISSION.DAT: the mission handed from mission preparation to combat.
#include <array>
#include <string>

namespace vx {

inline constexpr const char* mission_file = "MISSION.DAT";
inline constexpr int max_waypoints = 10;
// Enemy tables hold entries 1..10: no wave may be larger.
inline constexpr int max_wave = 10;

struct MissionRecord {
    float wingmen_ready = 0;  // 0..3
    float mission_mode = 0;  // 0 instant action, 1 random, 2 campaign (not stored)
    float waypoint_count = 1;  // N, 1..10
    std::array<float, max_waypoints + 1> craft_at_waypoint{};  // entries 1..N
    float ground_target = 0;  // 0 none, 1 one more target, 2 every craft a ground target
};

// Writes N + 4 lines: wingmen, N, the N craft values, ground target, and
// "CAMPAIGN" when mission_mode is 2, otherwise "REGULAR".
void write_mission_file(const MissionRecord& mission);

// The last line names a regular mission when it is "REGULAR"; any other text
// is a campaign mission.
inline bool is_campaign_kind(const std::string& kind) { return kind != "REGULAR"; }

struct MissionFile {
    MissionRecord record;
    // The last line as read, without the blanks a hand edit may leave at its
    // end: "REGULAR" or anything else (campaign).
    std::string kind;
    bool is_campaign() const { return is_campaign_kind(kind); }
    // Targets of the mission: the sum of the craft values, plus one when
    // ground_target is 1.
    float target_count() const;
};

// Reads MISSION.DAT. Values the combat tables cannot hold (wingmen outside
// 0..3, N outside 1..10, a wave outside 0..10 once a ground target joins the
// first) are fatal, naming the file.
MissionFile read_mission_file();

}  // namespace vx
