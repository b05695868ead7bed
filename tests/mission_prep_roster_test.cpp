// The combat roster: figures of the day, the arrows with their wrap-around,
// the click regions, and slot toggling with its one-slot-per-pilot rule.
#include <gtest/gtest.h>

#include "mission_prep_fixture.h"

namespace vx::test {
namespace {

using RosterAction = MissionPrepProgram::RosterAction;

class RosterTest : public MissionPrepTest {
protected:
    void enter() {
        prog->roster_enter();
        prog->roster_refresh();
    }

    RosterAction click(int x, int y) {
        point_at(x, y);
        return prog->roster_click();
    }

    void toggle(int slot, float cursor) {
        prog->roster_cursor = cursor;
        prog->toggle_slot(slot);
        check_invariant();
    }

    // wingmen_ready counts the filled slots, a pilot sits in at most one
    // slot, and assigned[] says exactly who sits.
    void check_invariant() const {
        int filled = 0;
        std::array<int, 10> seats{};
        for (int s = 1; s <= 3; ++s) {
            if (prog->slot_filled[s] == 1) {
                ++filled;
                ++seats[static_cast<std::size_t>(prog->slot_member[s])];
            } else {
                EXPECT_EQ(prog->slot_member[s], -1);
            }
        }
        EXPECT_EQ(prog->mission.wingmen_ready, filled);
        for (int p = 0; p < 10; ++p) {
            EXPECT_LE(seats[p], 1) << "pilot " << p;
            EXPECT_EQ(prog->assigned[p], seats[p]) << "pilot " << p;
        }
    }

    // True when nothing is drawn inside slot s's square.
    bool slot_empty(int s) const {
        const int x0 = 25 + 100 * (s - 1);
        for (int y = 26; y <= 94; ++y)
            for (int x = x0 + 1; x <= x0 + 69; ++x)
                if (screen().read_pixel(static_cast<float>(x), static_cast<float>(y)) != 0) return false;
        return true;
    }
};

TEST_F(RosterTest, FiguresOfTheDayAreWholeNumbersInTheirRanges) {
    for (const std::uint32_t seed : {1u, 99u, 4242u}) {
        build("", seed);
        for (int p = 0; p < 10; ++p) {
            const float a = prog->accuracy[p], k = prog->kills[p];
            EXPECT_TRUE(a >= 4 && a <= 14 && a == static_cast<float>(static_cast<int>(a))) << a;
            EXPECT_TRUE(k >= 3 && k <= 53 && k == static_cast<float>(static_cast<int>(k))) << k;
            const std::string& s = prog->skill[p];
            EXPECT_TRUE(s == "FAIR " || s == "GOOD " || s == "EXCELLENT") << s;
            EXPECT_EQ(prog->name[p].size(), 9u);
        }
        EXPECT_EQ(prog->name[9], "WOLVERINE");
        check_invariant();
    }
}

TEST_F(RosterTest, RefreshShowsThePilotUnderTheCursor) {
    build();
    prog->callsign = "BOB   ";
    prog->accuracy[3] = 12;
    prog->kills[3] = 7;
    prog->skill[3] = "GOOD ";
    enter();
    prog->roster_cursor = 3;
    prog->roster_refresh();
    EXPECT_EQ(row_text(16, 4, 14), "NAME:COBRA    ");
    EXPECT_EQ(row_text(17, 7, 5), "#: 4 ");
    EXPECT_EQ(row_text(16, 20, 18), "ACCURACY:  12 %   ");
    EXPECT_EQ(row_text(17, 20, 11), "KILLS:  7  ");
    EXPECT_EQ(row_text(18, 20, 16), "SKILL: GOOD     ");
    EXPECT_EQ(row_text(14, 11, 21), "TODAY'S COMBAT ROSTER");
    EXPECT_EQ(row_text(23, 7, 6), "BOB   ");
    // The position gauge marks the cursor's line.
    EXPECT_EQ(screen().read_pixel(35, 183), 250);
    EXPECT_EQ(screen().read_pixel(35, 182), 150);
}

TEST_F(RosterTest, ArrowsWrapAroundAndFlashBack) {
    build();
    enter();
    const PixelBlock left_arrow = screen().copy_block(25, 140, 55, 160);

    EXPECT_EQ(click(40, 150), RosterAction::refresh);
    EXPECT_EQ(prog->roster_cursor, 9);
    EXPECT_EQ(row_text(17, 7, 5), "#: 10");
    // After the flash the arrow is back as it was, and the background copy
    // holds it.
    EXPECT_EQ(screen().copy_block(25, 140, 55, 160).pixels, left_arrow.pixels);
    EXPECT_EQ(prog->screen_copy.pixels, screen().copy_block(0, 0, 319, 199).pixels);
    prog->roster_refresh();
    EXPECT_EQ(row_text(16, 4, 14), "NAME:WOLVERINE");

    EXPECT_EQ(click(280, 150), RosterAction::refresh);
    EXPECT_EQ(prog->roster_cursor, 0);
    EXPECT_EQ(row_text(17, 7, 5), "#: 1 ");
    EXPECT_EQ(click(280, 150), RosterAction::refresh);
    EXPECT_EQ(prog->roster_cursor, 1);
}

TEST_F(RosterTest, ClickRegionsHaveExclusiveBounds) {
    const struct {
        int x, y;
        RosterAction action;
        float cursor;  // after the click, from 0
        int filled;  // slot filled by the click, 0 for none
    } cases[] = {
        {25, 150, RosterAction::stay, 0, 0},  {26, 150, RosterAction::refresh, 9, 0},
        {40, 140, RosterAction::stay, 0, 0},  {294, 159, RosterAction::refresh, 1, 0},
        {265, 150, RosterAction::stay, 0, 0}, {265, 178, RosterAction::close, 0, 0},
        {250, 178, RosterAction::stay, 0, 0}, {26, 26, RosterAction::stay, 0, 1},
        {95, 60, RosterAction::stay, 0, 0},   {125, 60, RosterAction::stay, 0, 0},
        {194, 94, RosterAction::stay, 0, 2},  {226, 60, RosterAction::stay, 0, 3},
        {260, 95, RosterAction::stay, 0, 0},  {110, 60, RosterAction::stay, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        build();
        enter();
        EXPECT_EQ(click(c.x, c.y), c.action);
        EXPECT_EQ(prog->roster_cursor, c.cursor);
        for (int s = 1; s <= 3; ++s) EXPECT_EQ(prog->slot_filled[s], s == c.filled ? 1 : 0);
        check_invariant();
    }
}

TEST_F(RosterTest, SlotTogglingKeepsEachPilotInOneSlot) {
    build();
    enter();
    EXPECT_TRUE(slot_empty(1));

    toggle(1, 0);
    EXPECT_EQ(prog->slot_member[1], 0);
    EXPECT_EQ(row_text(9, 7, 3), " 1 ");
    EXPECT_FALSE(slot_empty(1));  // the wingman picture
    EXPECT_EQ(prog->screen_copy.pixels, screen().copy_block(0, 0, 319, 199).pixels);

    // The same pilot into a second slot is refused silently.
    toggle(2, 0);
    EXPECT_EQ(prog->slot_filled[2], 0);
    EXPECT_EQ(prog->mission.wingmen_ready, 1);
    EXPECT_TRUE(slot_empty(2));

    // The tenth pilot sits in slot 2, leaves it, and can then take slot 3.
    toggle(2, 9);
    EXPECT_EQ(prog->slot_member[2], 9);
    EXPECT_EQ(row_text(9, 20, 2), " 1");  // the picture's wing crosses the "0"
    toggle(3, 9);
    EXPECT_EQ(prog->slot_filled[3], 0);
    toggle(2, 5);  // a click on a filled slot empties it, whoever is shown
    EXPECT_EQ(prog->slot_filled[2], 0);
    EXPECT_EQ(prog->assigned[9], 0);
    EXPECT_EQ(prog->assigned[0], 1);
    EXPECT_TRUE(slot_empty(2));
    toggle(3, 9);
    EXPECT_EQ(prog->slot_member[3], 9);
    EXPECT_EQ(row_text(9, 32, 2), " 1");

    // A second click fills the emptied slot with the pilot under the cursor.
    toggle(1, 4);
    toggle(1, 4);
    EXPECT_EQ(prog->slot_member[1], 4);
    EXPECT_EQ(row_text(9, 7, 3), " 5 ");
    EXPECT_EQ(prog->mission.wingmen_ready, 2);
}

TEST_F(RosterTest, SlotsSurviveLeavingAndComingBack) {
    build();
    enter();
    toggle(2, 0);
    toggle(3, 1);
    enter();
    EXPECT_EQ(prog->roster_cursor, 0);
    EXPECT_EQ(row_text(9, 20, 3), " 1 ");
    EXPECT_EQ(row_text(9, 32, 3), " 2 ");
    EXPECT_FALSE(slot_empty(2));
    EXPECT_TRUE(slot_empty(1));
}

TEST_F(RosterTest, MainScreenCountsTheFilledSlots) {
    start();
    enter();
    toggle(1, 0);
    toggle(2, 1);
    toggle(3, 2);
    prog->draw_main_screen();
    EXPECT_TRUE(shows(13, 25, " 3  READY"));
    enter();
    toggle(2, 0);
    toggle(2, 0);  // refused: the first pilot still sits in slot 1
    prog->draw_main_screen();
    EXPECT_TRUE(shows(13, 25, " 2  READY"));
    enter();
    toggle(1, 0);
    toggle(3, 0);
    prog->draw_main_screen();
    EXPECT_TRUE(shows(13, 25, "NONE READY"));
}

}  // namespace
}  // namespace vx::test
