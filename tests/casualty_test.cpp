// The casualty screen ZEK_D: star classes, star field wrap and drawing, the
// animation's frame counts, the sound on start, the choice's edges step by
// step on a headless host, and whole runs to both choices with the runner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

#include "casualty.h"
#include "control.h"
#include "mission_file.h"
#include "test_support.h"

namespace vx {
namespace {

// Tests must call build() before touching host or program, which are null until then. A test may
// call it again to start over with a new host and program, as the loops over cases do.
class CasualtyTest : public ::testing::Test {
protected:
    // Builds the program on a headless host whose script is `commands`
    // followed by a long run, so every wait of the step under test passes.
    void build(const std::string& commands = "") {
        script = std::make_unique<std::istringstream>(commands + "run 20000\n");
        HeadlessOptions options;
        // A fixed seed makes what the program draws at random repeat from run to run, so the range
        // checks give the same result each time.
        options.seed = 1234;
        host = std::make_unique<HeadlessHost>(*script, out, err, options);
        program = std::make_unique<CasualtyProgram>(*host);
        // Most tests call single drawing steps without start_up(), so the mode that start_up()
        // would leave behind is set here.
        host->surface().set_mode(ScreenMode::low);
    }

    void write_settings_with_sound(int sound) {
        // The sound setting is the second of four numbers, each on its own line with spaces around
        // it and a CR LF ending.
        folder.write("VX.CFG", " 200 \r\n " + std::to_string(sound) + " \r\n 0 \r\n 0 \r\n");
    }

    // Puts every star but `s` out of the way in the top-left corner.
    void isolate_star(int s, float x, float y, float z) {
        // The loop covers star `s` as well; its real position is written afterwards, so the order
        // matters.
        for (int i = 0; i < CasualtyProgram::star_count; ++i) {
            program->star_x[i] = 2;
            program->star_y[i] = 2;
            program->star_z[i] = 20;
        }
        program->star_x[s] = x;
        program->star_y[s] = y;
        program->star_z[s] = z;
    }

    // Members are destroyed in reverse order: the program goes before the host it was built on,
    // the host before its streams, and the folder last.
    test::GameFolder folder;
    std::unique_ptr<std::istringstream> script;
    std::ostringstream out, err;
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<CasualtyProgram> program;
};

// ------------------------------------------------------------ star field

TEST_F(CasualtyTest, StarClassesByIndex) {
    build();
    // Both class limits are tested from either side: near stars end at index 10 and big stars
    // begin at 151. Indices 11 to 150 belong to neither class.
    EXPECT_TRUE(program->is_near_star(0));
    EXPECT_TRUE(program->is_near_star(10));
    EXPECT_FALSE(program->is_near_star(11));
    EXPECT_FALSE(program->is_big_star(150));
    EXPECT_TRUE(program->is_big_star(151));
    EXPECT_TRUE(program->is_big_star(200));

    // Big stars start bright (27..30), the others anywhere in 17..28.
    program->place_stars();
    for (int s = 0; s < CasualtyProgram::star_count; ++s) {
        const float z = program->star_z[s];
        // The near stars take the else branch too: at placement they share the brightness range of
        // the plain ones and differ only once they move.
        if (s > 150) {
            EXPECT_GE(z, 27) << s;
            EXPECT_LT(z, 30) << s;
        } else {
            EXPECT_GE(z, 17) << s;
            EXPECT_LT(z, 28) << s;
        }
        EXPECT_GE(program->star_x[s], 0);
        EXPECT_LT(program->star_x[s], 319);
        EXPECT_GE(program->star_y[s], 0);
        EXPECT_LT(program->star_y[s], 199);
    }
}

TEST_F(CasualtyTest, OnlyNearStarsDriftAndBrighten) {
    build();
    program->place_stars();
    // A drift of 1000 makes the factor drift / 1000 equal to 1, and with no spin the drift is the
    // only thing that can move a star.
    program->drift_speed = 1000;
    program->spin_x = 0;
    program->spin_y = 0;
    for (int s = 0; s < CasualtyProgram::star_count; ++s) {
        program->star_x[s] = 120;
        program->star_y[s] = 70;
        // 29.8 lies close enough to the limit that the step of 0.5 would reach 30.3, so the check
        // for 30 proves the cap.
        program->star_z[s] = 29.8f;
    }
    program->update_stars();
    // Near: z up by 1000 / 2000 but held at 30; moved away from (20, 20)
    // by a 25th of its distance times drift / 1000.
    EXPECT_FLOAT_EQ(program->star_z[4], 30);
    // From (120, 70) the distances to (20, 20) are 100 and 50; a 25th of each is 4 and 2, giving
    // (124, 72).
    EXPECT_FLOAT_EQ(program->star_x[4], 124);
    EXPECT_FLOAT_EQ(program->star_y[4], 72);
    // 11 and 151 are the first indices of the plain and the big class, where a wrong class limit
    // would show first.
    for (int s : {11, 100, 151, 200}) {
        EXPECT_FLOAT_EQ(program->star_z[s], 29.8f) << s;
        EXPECT_FLOAT_EQ(program->star_x[s], 120) << s;
        EXPECT_FLOAT_EQ(program->star_y[s], 70) << s;
    }
}

TEST_F(CasualtyTest, BigStarIsACrossAndIsErasedWhenItMoves) {
    build();
    // The fraction .4 rounds down in all three shades: 28.4 gives 28, 21.4 gives 21 and 18.4 gives
    // 18.
    isolate_star(160, 200, 150, 28.4f);
    // Without drift or spin the star is drawn where it was placed, so the pixels can be read at
    // fixed coordinates.
    program->drift_speed = 0;
    program->spin_x = 0;
    program->spin_y = 0;
    program->update_stars();
    Surface& screen = host->surface();
    EXPECT_EQ(screen.read_pixel(200, 150), 28);  // centre round(z)
    EXPECT_EQ(screen.read_pixel(200, 149), 21);  // arms round(z - 7)
    EXPECT_EQ(screen.read_pixel(199, 150), 21);
    EXPECT_EQ(screen.read_pixel(201, 150), 21);
    EXPECT_EQ(screen.read_pixel(200, 151), 21);
    EXPECT_EQ(screen.read_pixel(199, 149), 18);  // corners round(z - 10)
    EXPECT_EQ(screen.read_pixel(201, 151), 18);

    // Moved on: the old cross is erased; dimmed, the new one keeps its
    // outline at the darkest grey, 16.
    program->star_z[160] = 20;
    // With z at 20 the arms would come to 13 and the corners to 10; both are held at 16. The spin
    // must carry the star clear of its old cross, or the new one would cover pixels expected to be
    // erased.
    program->spin_x = 30;
    program->update_stars();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(screen.read_pixel(200 + dx, 150 + dy), 0) << dx << " " << dy;
    // The new position is read back instead of predicted. Beyond 205 its left column is past 201,
    // the last column of the old cross.
    const float x = program->star_x[160], y = program->star_y[160];
    EXPECT_GT(x, 205);
    EXPECT_EQ(screen.read_pixel(x - 1, y - 1), 16);
    EXPECT_EQ(screen.read_pixel(x, y - 1), 16);
    EXPECT_EQ(screen.read_pixel(x, y), 20);
}

// One star, its start and spin, and the box it must come back in. The x and y limits are
// inclusive; z_hi is exclusive.
struct WrapCase {
    const char* name;
    int star;
    float x, y, spin_x, spin_y;
    float x_lo, x_hi, y_lo, y_hi, z_lo, z_hi;
};

TEST_F(CasualtyTest, StarsLeavingTheScreenComeBack) {
    // Each star starts less than a pixel or so from an edge with a spin of 10 towards it, so a
    // single update takes it off the screen. Plain and big stars return within 5 pixels of the
    // opposite edge, near ones in a central box. The starting z of 24 lies outside the ranges for
    // big and near stars, so those cases also prove that z is chosen anew.
    const WrapCase cases[] = {
        {"plain leaves right", 50, 318.9f, 100, 10, 0, 0, 5, 0, 199, 20, 28},
        {"plain leaves left", 50, 0.5f, 100, -10, 0, 314, 319, 0, 199, 20, 28},
        {"plain leaves bottom", 50, 160, 198.9f, 0, 10, 0, 319, 0, 5, 20, 28},
        {"plain leaves top", 50, 160, 0.5f, 0, -10, 0, 319, 194, 199, 20, 28},
        {"big leaves right", 170, 318.9f, 100, 10, 0, 0, 5, 0, 199, 27, 29},
        {"big leaves top", 170, 160, 0.5f, 0, -10, 0, 319, 194, 199, 27, 29},
        {"near restarts in the middle", 3, 318.9f, 100, 10, 0, 80, 239, 60, 120, 18, 20},
        {"near leaving at the top too", 3, 160, 0.5f, 0, -10, 80, 239, 60, 120, 18, 20},
    };
    for (const WrapCase& c : cases) {
        build();
        isolate_star(c.star, c.x, c.y, 24);
        // Drift would push near stars outwards and brighten them, so it is off and only the spin
        // acts.
        program->drift_speed = 0;
        program->spin_x = c.spin_x;
        program->spin_y = c.spin_y;
        program->update_stars();
        const float x = program->star_x[c.star], y = program->star_y[c.star], z = program->star_z[c.star];
        EXPECT_TRUE(x >= c.x_lo && x <= c.x_hi) << c.name << ": x " << x;
        EXPECT_TRUE(y >= c.y_lo && y <= c.y_hi) << c.name << ": y " << y;
        EXPECT_TRUE(z >= c.z_lo && z < c.z_hi) << c.name << ": z " << z;
    }
}

// ------------------------------------------------------------ animation

TEST_F(CasualtyTest, ExplosionWaitsAfterAllButItsLastFrame) {
    build();
    program->set_casualty_palette();
    program->place_stars();
    program->place_particles();
    // One frame is enough here: the cloud has to be visible at once, not build up over the
    // animation.
    program->explosion_frame();
    // The first frame lights the cloud around (296, 188) in explosion colours.
    int lit = 0;
    for (int y = 170; y <= 199; ++y)
        for (int x = 260; x <= 319; ++x) {
            const int c = host->surface().read_pixel(x, y);
            // Colours 190 to 244 count as explosion colours; the check at the end of this test
            // treats anything below 190 as burnt out.
            if (c >= 190) {
                ++lit;
                EXPECT_LE(c, 244) << x << "," << y;
            }
        }
    EXPECT_GT(lit, 100);

    // The frame drawn above has already advanced the particles, so the full count needs a fresh
    // program.
    build();
    program->place_stars();
    program->place_particles();
    const std::int64_t before = host->boundary_count();
    program->explosion();
    // One wait per frame except after the last means 76 frames give 75 boundaries. Together with
    // the 38 of coasting() they make up the 113 ticks that the whole runs below rely on.
    EXPECT_EQ(host->boundary_count() - before, 75);
    // Every particle has burnt out by the end.
    for (float c : program->particle_c) EXPECT_LT(c, 190);
}

TEST_F(CasualtyTest, CoastingTakes38FramesOneTickEach) {
    build();
    program->place_stars();
    const std::int64_t before = host->boundary_count();
    const std::int64_t ticks_before = host->clock_ticks();
    EXPECT_EQ(program->coasting(), 38);
    EXPECT_EQ(host->boundary_count() - before, 38);
    EXPECT_EQ(host->clock_ticks() - ticks_before, 38);
    // The two checks pin the stopping point: the speed is below 20 now, and undoing one step of
    // 0.9 brings it back to at least 20. A start of 1000, for example, stands at about 20.3 after
    // 37 steps and 18.2 after 38.
    EXPECT_LT(program->drift_speed, 20);
    EXPECT_GE(program->drift_speed / 0.9f, 20);
}

// ------------------------------------------------------------ sound

class ScopedBlaster {
public:
    // Sets BLASTER for the lifetime of the object. The old value is copied into a string before
    // setenv(), because the pointer from getenv() may not stay valid once the environment changes.
    explicit ScopedBlaster(const char* value) {
        if (const char* old = std::getenv("BLASTER")) saved_ = old;
        setenv("BLASTER", value, 1);
    }
    // An unset variable is unset again rather than left as an empty string, which is a different
    // state for getenv().
    ~ScopedBlaster() {
        if (saved_) setenv("BLASTER", saved_->c_str(), 1);
        else unsetenv("BLASTER");
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(CasualtyTest, ExplosionSoundOnlyWithFullSound) {
    // BLASTER is filled in for all three settings, so the sound setting alone decides whether the
    // explosion is heard.
    const ScopedBlaster blaster("A220 I5 D1 T4");
    for (int sound : {0, 1, 2}) {
        // The file has to be in place before start_up() reads it. The new host built next begins
        // with empty sound records, so no case sees the events of the one before.
        write_settings_with_sound(sound);
        build();
        program->start_up();
        const std::vector<std::string> expected =
            sound == 2 ? std::vector<std::string>{"wav EXP.WAV 11025"} : std::vector<std::string>{};
        EXPECT_EQ(host->sound_events(), expected) << "sound " << sound;
        EXPECT_TRUE(host->opl_writes().empty()) << "sound " << sound;
        EXPECT_EQ(host->surface().mode(), ScreenMode::low);
    }
}

TEST_F(CasualtyTest, MissingVxCfgIsFatal) {
    std::remove("VX.CFG");
    // Building the program does not need the settings; only start_up() must fail, so the throw is
    // expected there alone.
    build();
    EXPECT_THROW(program->start_up(), FatalError);
}

// ------------------------------------------------------------ prompt

TEST_F(CasualtyTest, PromptFrameTextAndPointer) {
    build();
    // Needed for the palette checks below, which look at the colours behind entries 160 and 15 and
    // not just at pixel values.
    program->set_casualty_palette();
    // Moves the whole star field into the top-left corner, away from the pixels checked below.
    isolate_star(0, 5, 5, 20);
    // Starts from a moving field, so that the zero found at the end shows the prompt itself
    // stopped it.
    program->drift_speed = 30;
    program->draw_frame_and_prompt();
    const Surface& screen = host->surface();
    // The glow: brightest blue next to the frame, fading out to (20, 20).
    EXPECT_EQ(screen.read_pixel(80, 100), 160);
    EXPECT_EQ(screen.read_pixel(160, 50), 130);
    EXPECT_EQ(screen.read_pixel(300, 180), 100);
    EXPECT_EQ(screen.palette()[160], (Rgb6{0, 0, 60}));
    // The frame: grey steps 20..30 inwards from (81, 81), blank inside.
    for (int m = 0; m <= 5; ++m) {
        // The left edge is walked rightwards from column 81 and the bottom edge upwards from row
        // 119: m = 0 gives 20 on both and m = 5 gives 30 at column 86 and row 114.
        EXPECT_EQ(screen.read_pixel(81 + m, 100), 20 + 2 * m) << m;
        EXPECT_EQ(screen.read_pixel(160, 119 - m), 20 + 2 * m) << m;
    }
    EXPECT_EQ(screen.read_pixel(90, 100), 0);
    EXPECT_EQ(screen.palette()[15], (Rgb6{0, 60, 60}));
    const std::string kia = "YOU'RE KIA", choices = "(R)EPLAY    (E)XIT";
    // Row 12 holds columns 16 to 25 and row 14 columns 12 to 29, so both lines share the same
    // centre.
    for (std::size_t i = 0; i < kia.size(); ++i) EXPECT_EQ(screen.read_text_cell(12, 16 + int(i)), kia[i]);
    for (std::size_t i = 0; i < choices.size(); ++i) EXPECT_EQ(screen.read_text_cell(14, 12 + int(i)), choices[i]);
    // The field has stopped, and the driver's own pointer is up.
    EXPECT_EQ(program->drift_speed, 0);
    EXPECT_EQ(program->spin_x, 0);
    EXPECT_EQ(program->spin_y, 0);
    EXPECT_TRUE(host->pointer_shown());
}

// ------------------------------------------------------------ choice

struct ChoiceCase {
    // Script lines that build() puts ahead of its long run; `replay` is the value
    // wait_for_choice() must return.
    const char* commands;
    bool replay;
};

TEST_F(CasualtyTest, ChoiceByHalfOfTheFrameRows) {
    // Every case with ignored input ends in a valid click on the half opposite to it. Had the
    // earlier input counted, the result would be reversed, so the return value alone shows that it
    // was skipped.
    const ChoiceCase cases[] = {
        // x' = round(x / 2): 318 -> 159 replays, 319 -> 159.5 -> 160 exits.
        {"click 318 100\n", true},
        {"click 319 100\n", false},
        {"click 0 81\n", true},
        {"click 639 119\n", false},
        // Ignored: both buttons, the right button, rows 80 and 120.
        {"mouse 100 100\nbuttons 3\nrun 2\nbuttons 0\nrun 1\nclick 400 100\n", false},
        {"mouse 400 100\nbuttons 2\nrun 2\nbuttons 0\nrun 1\nclick 100 100\n", true},
        {"click 100 80\nclick 400 100\n", false},
        {"click 100 120\nclick 400 100\n", false},
        {"click 400 80\nclick 400 120\nclick 100 100\n", true},
    };
    for (const ChoiceCase& c : cases) {
        // Each case needs its own host, since the script is consumed while the program waits.
        build(c.commands);
        EXPECT_EQ(program->wait_for_choice(), c.replay) << c.commands;
    }
}

// ------------------------------------------------------------ whole runs

class CasualtyRunTest : public ::testing::Test {
protected:
    // Puts a mission with two waypoints on disk and keeps the file's text, so that a test can tell
    // an untouched file from a rewritten one. Entries of craft_at_waypoint are filled from index
    // 1.
    void SetUp() override {
        MissionRecord mission;
        mission.waypoint_count = 2;
        mission.craft_at_waypoint[1] = 3;
        mission.craft_at_waypoint[2] = 4;
        write_mission_file(mission);
        mission_text = folder.read("MISSION.DAT");
    }

    test::RunResult run(const std::string& script) {
        HeadlessOptions options;
        options.seed = 99;
        return test::run_script("ZEK_D", script, options);
    }

    test::GameFolder folder;
    std::string mission_text;
};

// The explosion and coasting take 113 ticks; the prompt is up after that.
constexpr const char* to_prompt = "run 114\nexpect ZEK_D\nsounds\ntext\n";

TEST_F(CasualtyRunTest, ReplayKeepsTheMissionAndStartsCombat) {
    // Mouse x 200 halves to 100, on the replay side. The last tick gives the next program time to
    // start and report itself.
    const test::RunResult result = run(std::string(to_prompt) + "click 200 100\nrun 1\n");
    EXPECT_NE(result.out.find("started ZEK_D\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nwav EXP.WAV 11025\n.\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("YOU'RE KIA"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("(R)EPLAY    (E)XIT"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("started ZEK2\n"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.out.find("started VT_M"), std::string::npos);
    ASSERT_TRUE(folder.exists("MISSION.DAT"));
    EXPECT_EQ(folder.read("MISSION.DAT"), mission_text);
}

TEST_F(CasualtyRunTest, ExitDeletesTheMissionAndStartsTheCommandCenter) {
    // Mouse x 440 halves to 220, on the exit side.
    const test::RunResult result = run(std::string(to_prompt) + "click 440 100\nrun 1\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("started VT_M\n"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.out.find("started ZEK2"), std::string::npos);
    EXPECT_FALSE(folder.exists("MISSION.DAT"));
}

TEST_F(CasualtyRunTest, ExitWithTheMissionAlreadyGoneStillReturns) {
    // Exit normally deletes this file, so with it gone the deletion has nothing to remove; the run
    // must still end with status 0 and start VT_M.
    std::remove("MISSION.DAT");
    const test::RunResult result = run(std::string(to_prompt) + "click 440 100\nrun 1\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("started VT_M\n"), std::string::npos) << result.out << result.err;
}

TEST_F(CasualtyRunTest, NoChoiceBeforeThePromptOrWithoutAClick) {
    // Clicks during the animation and pointer moves at the prompt choose
    // nothing: the screen stays until a click inside the frame's rows.
    const test::RunResult result =
        run("click 100 100\nrun 100\nmouse 100 100\nrun 20\nclick 100 60\nrun 5\nexpect ZEK_D\nprogram\n");
    EXPECT_EQ(result.status, 0) << result.err;
    // The leading newline matches the name on a line of its own, as the `program` command prints
    // it; "started ZEK_D" would not satisfy it.
    EXPECT_NE(result.out.find("\nZEK_D\n"), std::string::npos) << result.out;
    // Exit would have deleted the file, so its presence rules that choice out as well.
    EXPECT_TRUE(folder.exists("MISSION.DAT"));
}

TEST_F(CasualtyRunTest, EmptyBlasterShowsThisScreensMessageThenGoesOn) {
    const ScopedBlaster blaster("");
    // Setting 2 is the one that plays the explosion, so the silence checked below cannot come from
    // the settings.
    folder.write("VX.CFG", " 200 \r\n 2 \r\n 0 \r\n 0 \r\n");
    // The text is read before any time passes, while the message is up. A listing ends with a line
    // holding a dot, so two such lines in a row mean the text listing was followed by an empty
    // list of sounds.
    const test::RunResult result = run("text\nrun 200\nexpect ZEK_D\nsounds\n");
    EXPECT_NE(result.out.find("Sound environment failed to initialize, sound disabled...."), std::string::npos)
        << result.out;
    // No sound after the message, whatever the settings.
    EXPECT_NE(result.out.find("\n.\n.\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vx
