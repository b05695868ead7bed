// CAMP1.VTX: the campaign loader either reports a fault or fills a mission
// record the mission file and the combat tables hold.
#include <sstream>

#include "control.h"
#include "fuzz_folder.h"
#include "host_headless.h"
#include "mission_file.h"
#include "mission_prep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file("CAMP1.VTX", data, size);
    std::istringstream script("run 100000000\n");
    std::ostringstream out, err;
    HeadlessHost host(script, out, err);
    host.surface().set_mode(ScreenMode::high);
    MissionPrepProgram prep(host);
    try {
        prep.read_campaign_mission(1000);
        const MissionRecord& m = prep.mission;
        fuzz::require(m.waypoint_count >= 1 && m.waypoint_count <= max_waypoints);
        for (int i = 1; i <= static_cast<int>(m.waypoint_count); ++i)
            fuzz::require(m.craft_at_waypoint[static_cast<std::size_t>(i)] >= 0 &&
                          m.craft_at_waypoint[static_cast<std::size_t>(i)] <= max_wave);
        fuzz::require(m.ground_target >= 0 && m.ground_target <= 2);
        prep.draw_route_diagram();
        prep.print_route_counts();
    } catch (const FatalError&) {
        return 0;
    }
    // What the launch would write, combat must read.
    MissionRecord launched = prep.mission;
    launched.mission_mode = 2;
    write_mission_file(launched);
    try {
        const MissionFile read = read_mission_file();
        fuzz::require(read.is_campaign() && read.record.waypoint_count == launched.waypoint_count);
    } catch (const FatalError&) {
        fuzz::require(false);
    }
    return 0;
}
