// The command center VT_M: title frame, main menu, options, callsign entry
// and pilot statistics, step by step on a headless host, and whole walks
// through the screens with the headless runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "command_center.h"
#include "control.h"
#include "pilot_files.h"
#include "settings.h"
#include "test_support.h"

namespace vx {
namespace {

using Panel = CommandCenterProgram::Panel;
using OptionsClick = CommandCenterProgram::OptionsClick;

// Fixture whose start() can be called again within one test: script, host and program are then
// replaced, while the files in `folder` stay as the last run left them. Members are destroyed in
// reverse order of declaration, so the program goes before the host it was built on, and the host
// before its script and output streams.
class CommandCenterTest : public ::testing::Test {
protected:
    // Builds the program on a headless host whose script first carries out
    // `setup` (mouse, buttons, joystick), then lets the system run on (a
    // screen still waiting after that ends the system and so the test), and
    // runs the start-up.
    void start(const std::string& setup = "") {
        // `setup` is joined directly to the run command, so it has to end with its own newline, as
        // in "joystick none\n".
        script = std::make_unique<std::istringstream>(setup + "run 20000\n");
        host = std::make_unique<HeadlessHost>(*script, out, err);
        cc = std::make_unique<CommandCenterProgram>(*host);
        host->wait_tick();  // the first boundary takes the set-up commands
        // Start-up only names the panel to open and does not run it; each test calls the panel's
        // methods itself.
        first_panel = cc->command_center_start();
    }

    // Looked up on each call because start() replaces the host. Don't keep the reference across a
    // second start().
    Surface& screen() const { return host->surface(); }

    // Queues all keys before the entry routine runs, one string per character. The text has to end
    // with an Enter that will be accepted, or the entry goes on waiting until the script runs out.
    void type(const std::string& keys) {
        for (const char c : keys) host->keys().push(std::string(1, c));
    }

    // Compares whole event strings, so "fm 7" does not count "fm 70". The count covers the current
    // host from its creation, so a new start() begins again at 0.
    long fm_count(int effect) const {
        const std::string wanted = "fm " + std::to_string(effect);
        return std::count(host->sound_events().begin(), host->sound_events().end(), wanted);
    }

    // Sets the program's own coordinates directly, past the halving and limits of pointer_cycle().
    // That lets a test use points such as (159, 199), below the lowest row the mouse can reach.
    void click_at(float x, float y) {
        cc->pointer_x = x;
        cc->pointer_y = y;
    }

    // True when text row `row` from `column` shows `text`: the lit pixels of
    // those cells are exactly the lit pixels of the text printed on a blank
    // surface, whatever colours the shading gave them.
    bool shows(int row, int column, const std::string& text) const {
        // A fresh surface for each call, so that only the wanted text is lit on it.
        Surface reference;
        reference.set_mode(ScreenMode::low);
        reference.set_text_cursor(row, column);
        reference.print_text(text, false);
        // Rows and columns count from 1 and a cell is 8 by 8 pixels: row 16, column 12 starts at x
        // 88, y 120.
        const int top = 8 * (row - 1);
        const int left = 8 * (column - 1);
        // Blanks are compared too and must be unlit. The blank at the end of "COMBAT KILLS: 7 "
        // therefore fails if another digit follows the 7. Pixels outside the text's cells are not
        // looked at.
        for (int y = top; y < top + 8; ++y)
            for (int x = left; x < left + 8 * static_cast<int>(text.size()); ++x)
                if ((screen().read_pixel(x, y) != 0) != (reference.read_pixel(x, y) != 0)) return false;
        return true;
    }

    // Call this before start(), which reads PILOT.DAT. `callsign` is given padded to six
    // characters, as the entry screen stores it, while the names of the two pilot files leave the
    // padding out: "BOB   " gives BOB.PLT and BOB.AVE.
    void write_pilot(const std::string& callsign, const std::string& kills, const std::string& accuracy) {
        folder.write("PILOT.DAT", callsign + "\r\n");
        folder.write(kills_file(callsign), kills);
        folder.write(accuracy_file(callsign), accuracy);
    }

    test::GameFolder folder;
    std::unique_ptr<std::istringstream> script;
    std::ostringstream out, err;
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<CommandCenterProgram> cc;
    Panel first_panel = Panel::main_menu;
};

// ------------------------------------------------------------ start-up

TEST_F(CommandCenterTest, FreshInstallationOpensTheCallsignEntry) {
    // Checked before start() to show that the NONE comes with the folder and is not written by the
    // start-up.
    EXPECT_EQ(folder.read("PILOT.DAT"), "NONE\r\n");
    start();
    EXPECT_EQ(first_panel, Panel::callsign_entry);
    EXPECT_EQ(screen().mode(), ScreenMode::low);
    EXPECT_EQ(cc->settings.detail, 200);
    EXPECT_EQ(cc->settings.sound, 2);
}

TEST_F(CommandCenterTest, ExistingPilotOpensTheMainMenu) {
    write_pilot("BOB   ", "0\r\n", "-1\r\n");
    start();
    EXPECT_EQ(first_panel, Panel::main_menu);
    EXPECT_EQ(cc->callsign, "BOB   ");
}

TEST_F(CommandCenterTest, TitleFramePaletteAndDrawing) {
    start();
    const auto& palette = screen().palette();
    // The expected values fit three ramps. Index 130 + i is (2i, 2i, 30 + i), so 131 is (2, 2, 31)
    // and 160 is (60, 60, 60). Index 170 + i is grey i. A low index i is (4i, 4i, 8i) with blue
    // held at 60, so 7 has blue 56 and 8 has 60 instead of 64.
    const struct {
        int index;
        Rgb6 colour;
    } entries[] = {
        {100, {0, 0, 0}},  {130, {0, 0, 30}},   {131, {2, 2, 31}},   {160, {60, 60, 60}},
        {170, {0, 0, 0}},  {200, {30, 30, 30}}, {230, {60, 60, 60}}, {0, {0, 0, 0}},
        {7, {28, 28, 56}}, {8, {32, 32, 60}},   {15, {60, 60, 60}},
    };
    for (const auto& e : entries) EXPECT_EQ(palette[e.index], e.colour) << e.index;

    // The side band climbs six indexes per pixel: 170 at x 0, 200 at x 5, 230 at x 10. Row 30
    // shows that 230, but at row 100 the bevel's outermost ring has 225 in the same column. x 314
    // mirrors x 5, since 319 - 5 = 314.
    const struct {
        int x, y, colour;
    } pixels[] = {
        {0, 100, 170},  // side bars
        {5, 100, 200},  {314, 100, 200}, {10, 30, 230},  // outer band, its last ring and the lines across it
        {10, 100, 225}, {71, 100, 160},  // outermost bevel ring
        {76, 100, 105},  // innermost bevel ring
        {150, 100, 0},  // the panel itself
        {0, 0, 15},  // tabs bright at the edge ...
        {50, 15, 0},  // ... black towards the panel
        {319, 199, 15},
    };
    for (const auto& p : pixels) EXPECT_EQ(screen().read_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // The EXIT letters start at (10, 1): shaded opposite to their tab, dark
    // at the top. A label pixel is never left black.
    EXPECT_EQ(screen().read_pixel(10, 1), 1);
    // Row 188 lies at the panel side of a bottom tab, where the tab is dark, so the letter is
    // light there.
    EXPECT_EQ(screen().read_pixel(10, 188), 12);
}

TEST_F(CommandCenterTest, PointerIsHalvedAndLimited) {
    // The driver reset centres the pointer; the mouse moves to the corner
    // at the next tick.
    start("run 1\nmouse 639 199\n");
    // The centre of the 640 by 200 mouse range is (320, 100), and only x is halved. After the
    // move, 639 / 2 = 319.5 is held at 310 and 199 at 190.
    EXPECT_EQ(cc->pointer_x, 160);
    EXPECT_EQ(cc->pointer_y, 100);
    EXPECT_FALSE(host->pointer_shown());
    cc->pointer_cycle();
    EXPECT_EQ(cc->pointer_x, 310);
    EXPECT_EQ(cc->pointer_y, 190);
}

// ------------------------------------------------------------ unsafe callsigns

TEST_F(CommandCenterTest, UnsafeCallsignInPilotDatIsFatal) {
    // Path separators, a drive colon, a control character, the parent folder and device names,
    // these last with or without padding and in either case. The error has to name the file the
    // callsign came from.
    for (const char* callsign : {"../X", "A/B", "A\\B", "C:X", "A\tB", "..", "CON   ", "nul", "COM1", "LPT9  "}) {
        folder.write("PILOT.DAT", std::string(callsign) + "\r\n");
        try {
            start();
            ADD_FAILURE() << "no error for " << callsign;
        } catch (const FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("PILOT.DAT"), std::string::npos) << e.what();
        }
    }
}

// Near misses of the refused names: a device word with a further character, the digit 0 after COM,
// a single dot inside the name. An empty text from callsign_fault() means no objection.
TEST(CallsignFault, PlainCallsignsAreSafe) {
    for (const char* callsign : {"BOB   ", "NONE", "A-1", "COM0", "CONX", "LPT10", "X.Y"})
        EXPECT_EQ(callsign_fault(callsign), "") << callsign;
}

// ------------------------------------------------------------ callsign entry

TEST_F(CommandCenterTest, CallsignEntryStoresTheFieldAndCreatesTheFiles) {
    start();
    type("bob\r");
    cc->callsign_entry();
    EXPECT_EQ(folder.read("PILOT.DAT"), "BOB   \r\n");
    // The opening lines of a new pilot's files: 0 adds nothing to the sum of kills, and -1 is left
    // out of the average accuracy.
    EXPECT_EQ(folder.read("BOB.PLT"), "0\r\n");
    EXPECT_EQ(folder.read("BOB.AVE"), "-1\r\n");
    EXPECT_EQ(cc->callsign, "BOB   ");
    // Three letters and the Enter.
    EXPECT_EQ(fm_count(7), 4);
}

TEST_F(CommandCenterTest, CallsignEntryKeys) {
    // `clicks` equals the number of keys typed, refused ones included. In "CON\rX\r" the first
    // Enter sounds but is not taken, and field and cursor stay as they are, so X lands in the
    // fourth cell: six keys, callsign CONX.
    const struct {
        const char* keys;
        const char* callsign;
        int clicks;  // every key, with effect 7
    } cases[] =
        {
            {"ABCDEFG\r", "ABCDEF", 8},  // the seventh is shown past the field
            {"A\bB\r", "B     ", 4},  // B overwrites the A cell
            {"AB\b\r", "AB    ", 4},  // Backspace only moves the cursor
            {"A\b\r", "A     ", 3},  // Enter with the cursor resting on the only letter
            {"\b\bQ\r", "Q     ", 4},  // not before the first cell
            {"\rA\r", "A     ", 3},  // Enter on an empty field is not taken
            {"A B\r", "A B   ", 4},  // a blank is a character of the callsign
            {"a.b/c*\r", "A.BC* ", 7},  // a path separator sounds and is dropped
            {"\\:\x1b\tQ\r", "Q     ", 6},  // so are control characters
            {"#$%&'(\r", "#$%&'(", 7},     {")+,;=?\r", ")+,;=?", 7}, {"@[]^_`\r", "@[]^_`", 7},
            {"{|}~<>\r", "{|}~<>", 7},     {"!\"\r", "!\"    ", 3},   {"x-9\r", "X-9   ", 4},
            {"CON\rX\r", "CONX  ", 6},  // a device name is not taken
            {"..\r\bX\r", ".X    ", 6},  // nor ".."
            {"CONX\b\r", "CONX  ", 6},  // ... but judged without the cursor over the X
        };
    for (const auto& c : cases) {
        // The case before has stored its callsign, so NONE is put back first.
        folder.write("PILOT.DAT", "NONE\r\n");
        start();
        type(c.keys);
        cc->callsign_entry();
        EXPECT_EQ(cc->callsign, c.callsign) << c.keys;
        EXPECT_EQ(folder.read("PILOT.DAT"), std::string(c.callsign) + "\r\n") << c.keys;
        EXPECT_EQ(fm_count(7), c.clicks) << c.keys;
    }
}

TEST_F(CommandCenterTest, ExtendedKeysSoundAndFillNoCell) {
    start();
    host->keys().push(extended_key(72));
    type("Z\r");
    cc->callsign_entry();
    EXPECT_EQ(cc->callsign, "Z     ");
    EXPECT_EQ(fm_count(7), 3);
}

TEST_F(CommandCenterTest, CallsignEntryWithoutSoundIsSilent) {
    // The lines of VX.CFG are detail, sound, frame pacing and joystick, in that order; here the
    // sound is off.
    folder.write("VX.CFG", " 200 \r\n 0 \r\n 0 \r\n 0 \r\n");
    start();
    type("A\r");
    cc->callsign_entry();
    EXPECT_TRUE(host->sound_events().empty());
}

TEST_F(CommandCenterTest, ExistingCallsignKeepsItsTotals) {
    write_pilot("BOB   ", "0\r\n 3 \r\n 4 \r\n", "-1\r\n 50 \r\n");
    start();
    type("BOB\r");
    cc->callsign_entry();
    // Entering a known callsign appends a new opening line to each file instead of emptying it.
    // The totals don't change: 0 + 3 + 4 + 0 = 7 kills, and 50 stays the only accuracy that
    // counts.
    EXPECT_EQ(folder.read("BOB.PLT"), "0\r\n 3 \r\n 4 \r\n0\r\n");
    EXPECT_EQ(folder.read("BOB.AVE"), "-1\r\n 50 \r\n-1\r\n");
    const PilotTotals totals = read_pilot_totals("BOB   ");
    EXPECT_EQ(totals.kills, 7);
    EXPECT_EQ(totals.accuracy, 50);
}

TEST_F(CommandCenterTest, CursorColoursBounceBetweenTwoAndFifteen) {
    start();
    cc->cursor_x = 136;
    cc->cursor_colour.fill(14);
    cc->cursor_direction.fill(1);
    cc->cursor_colour[1] = 3;
    cc->cursor_direction[1] = -1;
    // Each colour takes one step and turns round on reaching a limit: 14 becomes 15 and will go
    // down, 3 becomes 2 and will go up. Drawing comes after the step, so the pixels show the new
    // colours.
    cc->animate_cursor();
    EXPECT_EQ(cc->cursor_colour[0], 15);
    EXPECT_EQ(cc->cursor_direction[0], -1);
    EXPECT_EQ(cc->cursor_colour[1], 2);
    EXPECT_EQ(cc->cursor_direction[1], 1);
    EXPECT_EQ(screen().read_pixel(144, 96), 15);
    EXPECT_EQ(screen().read_pixel(136, 97), 2);
}

// ------------------------------------------------------------ main menu

TEST_F(CommandCenterTest, MenuClickPositions) {
    write_pilot("BOB   ", "0\r\n", "-1\r\n");
    start();
    // The bottom tabs begin at y 186 and divide at x 160; the statistics line takes y 104 to 112.
    // An empty `panel` means the menu stays open, yet such a click sounds like the others.
    const struct {
        float x, y;
        std::optional<Panel> panel;
    } cases[] = {
        {100, 186, Panel::options},
        {159, 199, Panel::options},
        {160, 186, Panel::callsign_entry},
        {100, 104, Panel::pilot_statistics},
        {300, 112, Panel::pilot_statistics},
        {100, 103, std::nullopt},
        {100, 113, std::nullopt},
        {120, 76, std::nullopt},  // MISSION EDITOR
        {120, 92, std::nullopt},
        {120, 124, std::nullopt},  // FIGHTER INFO, CREDITS
        {100, 15, std::nullopt},
        {100, 185, std::nullopt},
    };
    for (const auto& c : cases) {
        click_at(c.x, c.y);
        // One host serves all the cases, so the sounds add up and only the difference counts.
        const long before = fm_count(2);
        EXPECT_EQ(cc->menu_click(), c.panel) << c.x << "," << c.y;
        EXPECT_EQ(fm_count(2), before + 1);
    }
}

TEST_F(CommandCenterTest, TopTabsExitAndBegin) {
    write_pilot("BOB   ", "0\r\n", "-1\r\n");
    start();
    // The top tabs end at y 14 and divide at x 160 like the bottom ones. Both leave menu_click()
    // by an exception: BEGIN names the next program, EXIT carries the exit status.
    click_at(160, 14);
    try {
        cc->menu_click();
        ADD_FAILURE() << "BEGIN did not hand over";
    } catch (const ProgramSwitch& next) {
        EXPECT_EQ(next.name, "VX_M");
    }
    click_at(159, 14);
    try {
        cc->menu_click();
        ADD_FAILURE() << "EXIT did not end the system";
    } catch (const SystemEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST_F(CommandCenterTest, MenuClickWithoutSoundIsSilent) {
    folder.write("VX.CFG", " 200 \r\n 0 \r\n 0 \r\n 0 \r\n");
    write_pilot("BOB   ", "0\r\n", "-1\r\n");
    start();
    click_at(120, 76);
    EXPECT_EQ(cc->menu_click(), std::nullopt);
    EXPECT_TRUE(host->sound_events().empty());
}

// ------------------------------------------------------------ options

TEST_F(CommandCenterTest, OptionsWordEdges) {
    start();
    // The dividing columns 120 and 160 (detail) and 140 and 180 (sound) belong to no word: 119
    // gives 50 and 121 gives 100, but 120 changes nothing. The lines take y 72 to 80 and 104 to
    // 112. An expected 200 and 2 is also what a click that misses leaves behind.
    const struct {
        float x, y;
        float detail, sound;
    } cases[] = {
        {119, 76, 50, 2},   {120, 76, 200, 2},  {121, 76, 100, 2},  {159, 76, 100, 2},  {160, 76, 200, 2},
        {161, 80, 200, 2},  {200, 72, 200, 2},  {201, 76, 400, 2},  {139, 108, 200, 0}, {140, 108, 200, 2},
        {141, 104, 200, 1}, {180, 112, 200, 2}, {181, 108, 200, 2}, {100, 71, 200, 2},  {100, 81, 200, 2},
    };
    for (const auto& c : cases) {
        // Reads VX.CFG again, which no case has saved to, so each case begins at detail 200 and
        // sound 2.
        cc->start_options();
        cc->draw_markers();
        click_at(c.x, c.y);
        EXPECT_EQ(cc->options_click(), OptionsClick::stay);
        EXPECT_EQ(cc->settings.detail, c.detail) << c.x << "," << c.y;
        EXPECT_EQ(cc->settings.sound, c.sound) << c.x << "," << c.y;
    }
}

TEST_F(CommandCenterTest, MarkersPointAtTheChosenWords) {
    start();
    cc->start_options();
    cc->draw_markers();
    // The brightest stroke runs straight down from the tip.
    EXPECT_EQ(screen().read_pixel(180, 86), 15);  // HIGH
    EXPECT_EQ(screen().read_pixel(210, 118), 15);  // FULL
    // The marker goes to the fixed place of the chosen word, x 220, not to the clicked x. The
    // click itself erases the old marker and draws the new one, and leaves the sound marker alone.
    click_at(210, 76);
    cc->options_click();
    EXPECT_EQ(screen().read_pixel(220, 86), 15);
    EXPECT_EQ(screen().read_pixel(180, 86), 0);
    EXPECT_EQ(screen().read_pixel(210, 118), 15);
}

TEST_F(CommandCenterTest, BackToMainSavesAllFourAndTheMarkersComeBack) {
    folder.write("VX.CFG", " 200 \r\n 2 \r\n 1 \r\n 0 \r\n");
    start();
    cc->start_options();
    click_at(210, 76);  // HIFI
    cc->options_click();
    click_at(100, 108);  // OFF, then FULL
    cc->options_click();
    click_at(200, 108);
    cc->options_click();
    click_at(150, 140);
    EXPECT_EQ(cc->options_click(), OptionsClick::back_to_main);
    EXPECT_EQ(folder.read("VX.CFG"), " 400 \r\n 2 \r\n 1 \r\n 0 \r\n");
    EXPECT_EQ(screen().read_pixel(160, 76), 0);  // panel cleared

    // Spoilt on purpose, so that the right places can only come from start_options() working them
    // out from the saved 400 and 2.
    cc->detail_marker_x = 0;
    cc->sound_marker_x = 0;
    cc->start_options();
    EXPECT_EQ(cc->detail_marker_x, 220);
    EXPECT_EQ(cc->sound_marker_x, 210);
}

TEST_F(CommandCenterTest, OptionsStartFromTheFile) {
    start();
    // Written after the start-up, so the values can only arrive through start_options() reading
    // the file itself.
    folder.write("VX.CFG", " 50 \r\n 1 \r\n 1 \r\n 1 \r\n");
    cc->start_options();
    EXPECT_EQ(cc->settings.detail, 50);
    EXPECT_EQ(cc->settings.frame_pacing, 1);
    EXPECT_EQ(cc->detail_marker_x, 100);
    EXPECT_EQ(cc->sound_marker_x, 160);
    // A value outside the tables leaves the marker where it was, also a
    // detail above the most star points.
    for (const char* outside : {" 75 \r\n 5 \r\n 0 \r\n 0 \r\n", " 500 \r\n 5 \r\n 0 \r\n 0 \r\n"}) {
        folder.write("VX.CFG", outside);
        cc->start_options();
        EXPECT_EQ(cc->detail_marker_x, 100);
        EXPECT_EQ(cc->sound_marker_x, 160);
    }
    // The unlisted value is still loaded as it is; only the marker ignores it.
    EXPECT_EQ(cc->settings.detail, 500);
}

TEST_F(CommandCenterTest, FailedJoystickTestLosesUnsavedChoices) {
    start("joystick none\n");
    cc->start_options();
    click_at(100, 76);  // LOW
    cc->options_click();
    EXPECT_EQ(cc->settings.detail, 50);
    click_at(150, 124);
    // The choice of LOW was held in memory only. `restart` tells the caller to run start_options()
    // again, which reads the file and so brings back 200.
    EXPECT_EQ(cc->options_click(), OptionsClick::restart);
    EXPECT_TRUE(shows(16, 12, "Joystick not found"));
    EXPECT_EQ(folder.read("VX.CFG"), " 200 \r\n 2 \r\n 0 \r\n 0 \r\n");
    cc->start_options();
    EXPECT_EQ(cc->settings.detail, 200);
}

TEST_F(CommandCenterTest, FoundJoystickSavesAtOnceAndStripesTheLine) {
    folder.write("VX.CFG", " 200 \r\n 2 \r\n 1 \r\n 0 \r\n");
    start("joystick 100 100\n");
    cc->start_options();
    click_at(100, 76);  // LOW, saved with the joystick
    cc->options_click();
    click_at(150, 124);
    EXPECT_EQ(cc->options_click(), OptionsClick::stay);
    EXPECT_EQ(cc->settings.joystick, 1);
    // A joystick that is found saves all four settings, not just its own line, so the LOW chosen
    // before goes along. The joystick's 1 is written without the blanks around the other numbers.
    EXPECT_EQ(folder.read("VX.CFG"), " 50 \r\n 2 \r\n 1 \r\n1\r\n");
    bool lit_between = false;
    // The even rows from 120 to 128 are blacked out across the line, while row 121 between them
    // must keep some lit pixels; otherwise a line wiped completely would pass as well.
    for (int x = 85; x <= 230; ++x) {
        for (int y = 120; y <= 128; y += 2) EXPECT_EQ(screen().read_pixel(x, y), 0) << x << "," << y;
        lit_between = lit_between || screen().read_pixel(x, 121) != 0;
    }
    EXPECT_TRUE(lit_between);
}

TEST_F(CommandCenterTest, OptionsClickSoundUsesTheValueBeforeTheClick) {
    folder.write("VX.CFG", " 200 \r\n 0 \r\n 0 \r\n 0 \r\n");
    start();
    cc->start_options();
    // Sound is still 0 when this click is handled, so it is silent although it switches FM on. The
    // same click again finds 1 and sounds.
    click_at(160, 108);  // FM
    cc->options_click();
    EXPECT_EQ(fm_count(2), 0);
    EXPECT_EQ(cc->settings.sound, 1);
    click_at(160, 108);
    cc->options_click();
    EXPECT_EQ(fm_count(2), 1);
}

// ------------------------------------------------------------ statistics

TEST(Ranks, ByTotalKills) {
    // Each threshold is tested with the last value below it and the value itself: 30, 70, 120, 170
    // and 220 kills.
    const struct {
        float kills;
        const char* rank;
    } cases[] = {{0, "2ND LT."},       {29, "2ND LT."},      {30, "1ST LT."},  {69, "1ST LT."},
                 {70, "CAPTAIN"},      {119, "CAPTAIN"},     {120, "MAJOR"},   {169, "MAJOR"},
                 {170, "LT. COLONEL"}, {219, "LT. COLONEL"}, {220, "COLONEL"}, {5000, "COLONEL"}};
    for (const auto& c : cases) EXPECT_STREQ(rank_text(c.kills), c.rank) << c.kills;
}

TEST_F(CommandCenterTest, StatisticsScreenShowsTheTotals) {
    // A half is rounded to the even number: 50 and 75 average 62.5 and show 62, 50 and 77 average
    // 63.5 and show 64. An accuracy of 0 counts as a sample, so 50 and 0 give 25, while -1 does
    // not; with nothing but -1 the screen shows 0.
    const struct {
        const char* kills;
        const char* accuracy;
        const char* kills_text;
        const char* rank_text;
        const char* accuracy_text;
    } cases[] = {
        {"0\r\n", "-1\r\n", "COMBAT KILLS: 0 ", "RANK:2ND LT.", "ACCURACY: 0 %"},
        {"0\r\n 3 \r\n 4 \r\n", "-1\r\n 50 \r\n 75 \r\n", "COMBAT KILLS: 7 ", "RANK:2ND LT.", "ACCURACY: 62 %"},
        {"0\r\n 29 \r\n 1 \r\n", "-1\r\n 50 \r\n 77 \r\n", "COMBAT KILLS: 30 ", "RANK:1ST LT.", "ACCURACY: 64 %"},
        {"0\r\n 219 \r\n", "-1\r\n 50 \r\n 0 \r\n", "COMBAT KILLS: 219 ", "RANK:LT. COLONEL", "ACCURACY: 25 %"},
        {"0\r\n 220 \r\n", "-1\r\n 0 \r\n", "COMBAT KILLS: 220 ", "RANK:COLONEL", "ACCURACY: 0 %"},
    };
    for (const auto& c : cases) {
        write_pilot("ACE   ", c.kills, c.accuracy);
        start();
        cc->draw_pilot_statistics();
        EXPECT_TRUE(shows(7, 13, "PILOT STATISTICS"));
        EXPECT_TRUE(shows(10, 14, "NAME:ACE   "));
        EXPECT_TRUE(shows(12, 13, c.kills_text)) << c.kills_text;
        EXPECT_TRUE(shows(14, 13, c.rank_text)) << c.rank_text;
        EXPECT_TRUE(shows(16, 13, c.accuracy_text)) << c.accuracy_text;
        EXPECT_TRUE(shows(18, 15, "BACK TO MAIN"));
    }
}

TEST_F(CommandCenterTest, StatisticsLeaveOnAnyClick) {
    write_pilot("ACE   ", "0\r\n", "-1\r\n");
    // The button is down at (20, 20), outside the panel, to show that the place of the click does
    // not matter.
    start("mouse 20 20\nbuttons 1\n");
    cc->pilot_statistics();
    EXPECT_EQ(fm_count(2), 1);
    // ASSERT stops at the first lit pixel; EXPECT could report thousands of them.
    for (int y = 47; y <= 153; ++y)
        for (int x = 80; x <= 240; ++x) ASSERT_EQ(screen().read_pixel(x, y), 0) << x << "," << y;
}

TEST_F(CommandCenterTest, MissingPilotFileIsFatalOnTheStatisticsScreen) {
    write_pilot("ACE   ", "0\r\n", "-1\r\n");
    start();
    // A plain file name, so this relies on the test folder being the current directory. The file
    // goes only after the start-up, which leaves the statistics screen to find it missing.
    std::remove("ACE.AVE");
    EXPECT_THROW(cc->draw_pilot_statistics(), FatalError);
}

}  // namespace
}  // namespace vx
