// The world model's text form, as the runner's `world` command prints it.
#include "combat_fixture.h"

namespace vx::test {
namespace {

// Dumps the combat world to text and checks it line by line: scalars appear under their names,
// table entries only while they are in use. The dump gets a newline put in front, so a search for
// newline, line, newline finds whole lines only, the first one included. The test then changes a
// count between two dumps to see an entry drop out.
class CombatWorldTest : public CombatTest {
protected:
    std::string dump() {
        std::ostringstream out;
        combat->dump_world(out);
        return std::string("\n").append(out.str());
    }
    static bool has_line(const std::string& text, const std::string& line) {
        return text.find("\n" + line + "\n") != std::string::npos;
    }
};

TEST_F(CombatWorldTest, ScalarsByNameAndOnlyTheTableEntriesInUse) {
    folder.write("MISSION.DAT", mission_text(2, {3, 5}, 1, "CAMPAIGN"));
    CombatProgram& c = started();
    c.world.frame_key = std::string(1, '\x1b');
    c.world.waypoint_index = 1;
    c.world.enemy_x[4] = 77;  // the last of a wave of four
    const std::string text = dump();
    for (const char* line :
         {"turn_y -40", "shields 30", "detail 50", "mission_kind CAMPAIGN", "frame_key <27>", "shot_limit 40",
          "exploding_index -1", "enemies_at_waypoint[1] 4", "enemies_at_waypoint[2] 5", "enemy_total 9",
          "wingman_hp[2] 30", "marker_arc_a 3.2", "player_shot_last 0", "shot_x[0] 0", "player_shots_fired 0",
          "player_shots_hit 0", "saved_joystick 0"})
        EXPECT_TRUE(has_line(text, line)) << line;
    EXPECT_TRUE(has_line(text, "enemy_x[4] 77"));
    // Waypoint 1 is the current one, so shrinking its wave from 4 to 3 puts entry 4 out of use
    // although it still holds 77.
    c.world.enemies_at_waypoint[1] = 3;
    const std::string smaller = dump();
    EXPECT_FALSE(has_line(smaller, "enemy_x[4] 77"));
    for (const char* absent : {"wingman_hp[3]", "enemies_at_waypoint[3]", "star_x[51]", "debris_x[0]", "eshot_x[0]"})
        EXPECT_EQ(smaller.find(std::string("\n") + absent + " "), std::string::npos) << absent;
    EXPECT_NE(smaller.find("\nstar_x[50] "), std::string::npos);
}

}  // namespace
}  // namespace vx::test
