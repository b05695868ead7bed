// MISSION.DAT: read_mission_file either reports a fault or gives a mission
// the combat tables hold, which writes back and reads back the same.
#include "control.h"
#include "fuzz_folder.h"
#include "mission_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file(mission_file, data, size);
    try {
        const MissionFile m = read_mission_file();
        const MissionRecord& r = m.record;
        fuzz::require(r.wingmen_ready >= 0 && r.wingmen_ready <= 3);
        fuzz::require(r.waypoint_count >= 1 && r.waypoint_count <= max_waypoints);
        for (int i = 1; i <= static_cast<int>(r.waypoint_count); ++i)
            fuzz::require(r.craft_at_waypoint[static_cast<std::size_t>(i)] >= 0 &&
                          r.craft_at_waypoint[static_cast<std::size_t>(i)] <= max_wave);
        fuzz::require(m.target_count() <= max_waypoints * max_wave + 1);
        write_mission_file(r);
        const MissionFile back = read_mission_file();
        fuzz::require(back.record.craft_at_waypoint == r.craft_at_waypoint);
        fuzz::require(back.is_campaign() == m.is_campaign());
    } catch (const FatalError&) {}
    return 0;
}
