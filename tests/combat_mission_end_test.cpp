// The mission end: the pilot's record and the campaign's progress.
#include "combat_fixture.h"
#include "pilot_files.h"

namespace vx::test {
namespace {

using Sounds = std::vector<std::string>;

class CombatMissionEndTest : public CombatTest {};

// The pilot's own gunnery: shots of the player's guns that struck an enemy
// craft per shot fired. The wingmen's hits (in `hits`) and the volleys do
// not count.
TEST_F(CombatMissionEndTest, AccuracyIsTheRoundedPerCentOfOwnShotsThatStruck) {
    CombatProgram& c = started();
    const struct {
        float shots_hit, shots_fired, accuracy;
    } cases[] = {{8, 10, 80}, {2, 2, 100}, {0, 10, 0}, {5, 0, 0}, {0, 0, 0},
                 {1, 3, 33},  {1, 8, 12},  {3, 8, 38}, {1, 2, 50}};  // 12.5 and 37.5: halves to even
    for (const auto& t : cases) {
        c.world.player_shots_hit = t.shots_hit;
        c.world.player_shots_fired = t.shots_fired;
        c.world.hits = 30;  // three wingmen fighting on
        c.world.volleys_fired = 1;
        EXPECT_EQ(c.mission_accuracy(), t.accuracy) << t.shots_hit << "/" << t.shots_fired;
    }
}

TEST_F(CombatMissionEndTest, ARegularMissionAppendsToThePilotFilesAndNeverOpensTheCampaign) {
    folder.write("ACE.PLT", "0\r\n 3 \r\n");
    folder.write("ACE.AVE", "-1\r\n 50 \r\n");
    std::filesystem::remove("CURRENT.VTX");
    CombatProgram& c = started();
    c.world.kills = 4;
    c.world.hits = 12;
    c.world.volleys_fired = 5;
    c.world.player_shots_hit = 8;
    c.world.player_shots_fired = 10;
    EXPECT_EQ(program_started_by([&] { c.end_mission(); }), "VX_M");
    EXPECT_EQ(folder.read("ACE.PLT"), "0\r\n 3 \r\n 4 \r\n");
    EXPECT_EQ(folder.read("ACE.AVE"), "-1\r\n 50 \r\n 80 \r\n");
    EXPECT_FALSE(folder.exists("CURRENT.VTX"));
    EXPECT_EQ(read_pilot_totals("ACE   ").kills, 7);
    EXPECT_EQ(host.sounds, Sounds{"fm 25"});
}

// The last line names a regular mission also with blanks a hand edit left
// at its end; anything else is a campaign mission.
TEST_F(CombatMissionEndTest, TheMissionKindIsComparedWithoutTrailingBlanks) {
    const struct {
        const char* kind;
        bool campaign;
    } cases[] = {{"REGULAR", false}, {"REGULAR ", false}, {"REGULAR   ", false}, {"CAMPAIGN", true},
                 {"REGULARS", true}, {"regular", true},   {"REGU LAR", true}};
    for (const auto& t : cases) {
        folder.write("MISSION.DAT", mission_text(0, {3}, 0, t.kind));
        folder.write("CURRENT.VTX", " 1003 \r\n");
        CombatProgram& c = started();
        if (!t.campaign) {
            EXPECT_EQ(c.world.mission_kind, "REGULAR");
        }
        c.world.kills = 3;
        EXPECT_EQ(program_started_by([&] { c.end_mission(); }), "VX_M");
        EXPECT_EQ(folder.read("CURRENT.VTX"), t.campaign ? " 1004 \r\n" : " 1003 \r\n") << "\"" << t.kind << "\"";
    }
}

TEST_F(CombatMissionEndTest, MissingPilotFilesAreCreatedAMissingPilotDatIsFatal) {
    CombatProgram& c = started();
    c.world.kills = 0;
    EXPECT_EQ(program_started_by([&] { c.end_mission(); }), "VX_M");
    EXPECT_EQ(folder.read("ACE.PLT"), " 0 \r\n");
    EXPECT_EQ(folder.read("ACE.AVE"), " 0 \r\n");

    std::filesystem::remove("PILOT.DAT");
    EXPECT_THROW(c.end_mission(), FatalError);
}

TEST_F(CombatMissionEndTest, ACampaignMissionAdvancesOnlyWhenEveryCraftFellAndStopsAt1009) {
    const struct {
        const char* current;
        float kills;
        const char* after;
    } cases[] = {
        {" 1003 \r\n", 4, " 1004 \r\n"},  // all four (three and the ground target)
        {" 1003 \r\n", 3, " 1003 \r\n"},  // one left: the same mission again
        {" 1008 \r\n", 4, " 1009 \r\n"},
        {" 1009 \r\n", 4, " 1009 \r\n"},
    };
    for (const auto& t : cases) {
        folder.write("MISSION.DAT", mission_text(0, {3}, 1, "CAMPAIGN"));
        folder.write("CURRENT.VTX", t.current);
        CombatProgram& c = started();
        ASSERT_EQ(c.world.enemy_total, 4);
        c.world.kills = t.kills;
        EXPECT_EQ(program_started_by([&] { c.end_mission(); }), "VX_M");
        EXPECT_EQ(folder.read("CURRENT.VTX"), t.after) << t.current << " with " << t.kills << " kills";
    }
}

}  // namespace
}  // namespace vx::test
