// Damaged files: every reader of the game's files either stops with a
// message that names the file and the fault, or goes on where the game is
// meant to; none reads past a table or converts an out-of-range number.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "campaign_progress.h"
#include "control.h"
#include "digital_sound.h"
#include "fm_effects.h"
#include "host_headless.h"
#include "mission_file.h"
#include "mission_prep.h"
#include "pilot_files.h"
#include "rounding.h"
#include "settings.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// What a read ended with: the fatal message, or "" when it went on.
std::string outcome(const std::function<void()>& read) {
    try {
        read();
    } catch (const FatalError& e) {
        return e.what();
    }
    return "";
}

// A file's content as it reads in a message: line ends and bytes outside
// printable ASCII escaped.
std::string shown(const std::string& content) {
    std::string text;
    for (const char c : content.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else if (u < 32 || u > 126)
            text += "\\x" + std::string(1, "0123456789abcdef"[u >> 4]) + "0123456789abcdef"[u & 15];
        else text += c;
    }
    return content.size() > 80 ? text + "..." : text;
}

// A headless host that lets every wait pass at once.
struct QuietHost {
    std::istringstream script{"run 100000000\n"};
    std::ostringstream out, err;
    HeadlessHost host{script, out, err};
};

void read_campaign() {
    QuietHost quiet;
    MissionPrepProgram prep(quiet.host);
    quiet.host.surface().set_mode(ScreenMode::high);
    prep.read_campaign_mission(read_current_mission());
}

void load_effects() {
    QuietHost quiet;
    FmEffects fm(quiet.host);
    fm.load_fm_effects();
    for (int n = 0; n < fm_effect_count; ++n) fm.play_fm_effect(n);
}

struct Reader {
    const char* file;
    void (*read)();
};

const Reader text_readers[] = {
    {"VX.CFG", [] { read_settings(); }},
    {"PILOT.DAT", [] { check_callsign(read_active_callsign()); }},
    {"ACE.PLT", [] { read_pilot_totals("ACE   "); }},
    {"ACE.AVE", [] { read_pilot_totals("ACE   "); }},
    {"MISSION.DAT", [] { read_mission_file(); }},
    {"CURRENT.VTX", [] { read_current_mission(); }},
    {"CAMP1.VTX", read_campaign},
    {"VORANTEX.sfx", load_effects},
};

class DamagedFiles : public ::testing::Test {
protected:
    DamagedFiles() {
        folder.write("ACE.PLT", "0\r\n 3 \r\n");
        folder.write("ACE.AVE", "-1\r\n 50 \r\n");
        folder.write("MISSION.DAT", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 1 \r\nREGULAR\r\n");
    }

    // True when the read stopped with a message naming the file and the fault.
    bool expect_fault(const char* file, const std::function<void()>& read, const std::string& fault,
                      const std::string& label) {
        const std::string message = outcome(read);
        const bool named = message.find(file) != std::string::npos && message.find(fault) != std::string::npos;
        EXPECT_TRUE(named) << label << ": " << message;
        return named;
    }

    test::GameFolder folder;
};

// The delivered files and the fixture's own read without a fault.
TEST_F(DamagedFiles, TheDeliveredFilesRead) {
    for (const Reader& r : text_readers) EXPECT_EQ(outcome(r.read), "") << r.file;
}

// What can stand in a file's place, whatever the file: each reader stops and
// says which file and what is wrong.
TEST_F(DamagedFiles, EveryTextReaderRefusesWhatIsNotAUsableFile) {
    const fs::path outside = folder.path().parent_path() / ("vx-outside-" + std::to_string(::getpid()));
    struct Damage {
        const char* label;
        std::function<void(const std::string&)> make;
        std::string fault;
    };
    const std::vector<Damage> damages = {
        {"missing", [&](const std::string& f) { folder.remove(f); }, "File not found"},
        {"directory",
         [&](const std::string& f) {
             folder.remove(f);
             fs::create_directory(f);
         },
         "not a file"},
        {"fifo",
         [&](const std::string& f) {
             folder.remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
         },
         "not a file"},
        {"link out of the folder",
         [&](const std::string& f) {
             fs::copy_file(f, outside, fs::copy_options::overwrite_existing);
             folder.remove(f);
             fs::create_symlink(outside, f);
         },
         "link"},
        {"second name of a file out of the folder",
         [&](const std::string& f) {
             fs::copy_file(f, outside, fs::copy_options::overwrite_existing);
             folder.remove(f);
             fs::create_hard_link(outside, f);
         },
         "it is a hard link"},
        {"NUL byte", [&](const std::string& f) { folder.write(f, std::string("\0 1 \r\n", 6) + folder.read(f)); },
         "NUL"},
        {"very long line", [&](const std::string& f) { folder.write(f, std::string(100000, '7') + "\r\n"); },
         "too long"},
        {"too large", [&](const std::string& f) { folder.write(f, std::string(5 << 20, ' ')); }, "too large"},
    };
    int cases = 0, named = 0;
    for (const Reader& r : text_readers) {
        const std::string original = folder.read(r.file);
        for (const Damage& d : damages) {
            d.make(r.file);
            named += expect_fault(r.file, r.read, d.fault, std::string(r.file) + ", " + d.label) ? 1 : 0;
            fs::remove_all(r.file);
            folder.write(r.file, original);
            ++cases;
        }
    }
    fs::remove(outside);
    std::printf("[ figures  ] damaged files: %zu readers, %zu kinds of damage, %d cases, %d refused naming the file\n",
                std::size(text_readers), damages.size(), cases, named);
}

// A UTF-8 byte-order mark, as some editors write one, is not part of any
// file's text: each file reads as it does without it. Anywhere else the
// bytes are text like any other.
TEST_F(DamagedFiles, AByteOrderMarkAtTheStartIsSkippedByEveryReader) {
    const std::string mark = "\xEF\xBB\xBF";
    for (const Reader& r : text_readers) {
        folder.write(r.file, mark + folder.read(r.file));
        EXPECT_EQ(outcome(r.read), "") << r.file;
    }
    folder.write("VX.CFG", mark + " 400 \r\n 1 \r\n 0 \r\n 1 \r\n");
    const Settings s = read_settings();
    EXPECT_EQ(std::vector<float>({s.detail, s.sound, s.frame_pacing, s.joystick}), std::vector<float>({400, 1, 0, 1}));
    folder.write("PILOT.DAT", mark + "ACE   \r\n");
    EXPECT_EQ(read_active_callsign(), "ACE   ");
    const test::RunResult menu = test::run_script("VT_M", "run 30\ntext\n");
    EXPECT_NE(menu.out.find("ACTIVE PILOT: ACE"), std::string::npos) << menu.out << menu.err;

    folder.write("PILOT.DAT", "ACE" + mark + "\r\n");
    EXPECT_EQ(outcome([] { check_callsign(read_active_callsign()); }),
              "PILOT.DAT: the callsign \"ACE\\xef\\xbb\\xbf\" cannot name pilot files: it holds a byte that is not a "
              "printable ASCII character");
    folder.write("VX.CFG", " 400 \r\n" + mark + " 1 \r\n 0 \r\n 1 \r\n");
    EXPECT_EQ(outcome([] { read_settings(); }), "VX.CFG, line 2: \"\\xef\\xbb\\xbf\" is not a number");
}

// Bytes of a file quoted in a message are shown escaped, so that a file
// holding an escape sequence cannot act on the terminal that shows it.
TEST_F(DamagedFiles, MessagesShowTheFilesBytesEscaped) {
    const struct {
        const char* file;
        std::string content;
        const char* message;
    } cases[] = {
        {"VX.CFG", " 200 \r\n\x1b[31m \r\n 0 \r\n 0 \r\n", "VX.CFG, line 2: \"\\x1b[31m\" is not a number"},
        {"VX.CFG",
         " 200 \r\n 2 \r\n\x9b"
         "2J\r\n 0 \r\n",
         "VX.CFG, line 3: \"\\x9b"
         "2J\" is not a number"},
        {"PILOT.DAT", "\x1b]0;X\x07\r\n",
         "PILOT.DAT: the callsign \"\\x1b]0;X\\x07\" cannot name pilot files: it holds a byte that is not a printable "
         "ASCII character"},
    };
    for (const auto& c : cases) {
        test::GameFolder fresh;
        fresh.write(c.file, c.content);
        const test::RunResult r = test::run_script("VT_M", "run 30\n");
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, std::string(c.message) + "\n");
    }
}

// Permissions do not stop root: run as root, the reads are made as the
// user nobody for as long as the object lives.
class NotRoot {
public:
    NotRoot() : was_root_(::geteuid() == 0) {
        if (was_root_ && ::seteuid(65534) != 0) throw std::runtime_error("cannot become the user nobody");
    }
    ~NotRoot() {
        if (was_root_ && ::seteuid(0) != 0) std::abort();
    }
    NotRoot(const NotRoot&) = delete;
    NotRoot& operator=(const NotRoot&) = delete;

private:
    bool was_root_;
};

TEST_F(DamagedFiles, AFileThatCannotBeOpenedIsNamed) {
    ::chmod(folder.path().c_str(), 0755);  // the other files stay readable to anyone
    for (const Reader& r : text_readers) {
        ASSERT_EQ(::chmod(r.file, 0), 0);
        {
            const NotRoot user;
            expect_fault(r.file, r.read, "Cannot open", r.file);
        }
        ::chmod(r.file, 0644);
    }
}

struct Case {
    const char* content;
    const char* fault;  // "" when the reader goes on
};

void run_cases(test::GameFolder& folder, const char* file, void (*read)(), std::initializer_list<Case> cases) {
    int refused = 0, read_on = 0;
    for (const Case& c : cases) {
        folder.write(file, c.content);
        const std::string message = outcome(read);
        const std::string label = std::string(file) + " holding \"" + shown(c.content) + "\"";
        if (*c.fault == '\0') {
            EXPECT_EQ(message, "") << label;
            read_on += message.empty() ? 1 : 0;
        } else {
            EXPECT_NE(message.find(file), std::string::npos) << label << ": " << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << label << ": " << message;
            refused += message.find(file) != std::string::npos && message.find(c.fault) != std::string::npos;
        }
    }
    std::printf("[ figures  ] %s: %zu cases, %d refused naming the file and the fault, %d read on as they should\n",
                file, cases.size(), refused, read_on);
}

// As the combat program reads the file: the other programs take a detail
// above the star tables (see the records tests).
TEST_F(DamagedFiles, Settings) {
    run_cases(folder, "VX.CFG", [] { check_star_detail(read_settings()); },
              {
                  {"", "is empty: the detail value is missing"},
                  {" 200 \r\n 2 \r\n 0", "ends after line 3: the joystick"},  // cut mid-file
                  {" 200 \r\n 2 \r\n 0 \r\n 1", ""},  // last line without its line end
                  {" 200 \r\n nan \r\n 0 \r\n 0 \r\n", "line 2"},
                  {" 200 \r\n 2 \r\n inf \r\n 0 \r\n", "not a number"},
                  {" 200 \r\n 2 \r\n 0 \r\n 1e999 \r\n", "out of range"},
                  {" 1e39 \r\n 2 \r\n 0 \r\n 0 \r\n", "out of range"},  // beyond single precision
                  {" 32768 \r\n 2 \r\n 0 \r\n 0 \r\n", "detail"},  // more stars than the tables hold
                  {" 401 \r\n 2 \r\n 0 \r\n 0 \r\n", "detail"},
                  {" -5 \r\n 7 \r\n 3 \r\n 9 \r\n", ""},  // odd values the programs ignore
                  {"\xc4\xd6 \r\n 2 \r\n 0 \r\n 0 \r\n", "not a number"},
                  {" 200, 2, 0, 1\r\n", ""},  // items end at commas too
              });
}

TEST_F(DamagedFiles, ActivePilot) {
    run_cases(folder, "PILOT.DAT", [] { check_callsign(read_active_callsign()); },
              {
                  {"", "is empty: the callsign is missing"},
                  {"NONE\r\n", ""},
                  {"BOB   ", ""},  // cut before its line end
                  {"\r\n", "blank"},
                  {"      \r\n", "blank"},
                  {"\"BOB\r\n", "unterminated"},
                  {"ABCDEFG\r\n", "longer than six"},
                  {"../X\r\n", "path separator"},
                  {"CON\r\n", "device"},
              });
}

TEST_F(DamagedFiles, PilotRecords) {
    const auto totals = [] { read_pilot_totals("ACE   "); };
    run_cases(folder, "ACE.PLT", totals,
              {
                  {"", ""},  // no mission yet
                  {"0\r\n 2 \r\n 1", ""},  // last line without its line end
                  {"0\r\n 2 \r\n 1e", ""},  // last line cut by a crash
                  {"0\r\n 2 \r\n", ""},
                  {"0\r\nnan\r\n", "line 2"},
                  {"0\r\n 2 \r\n x \r\n", "line 3"},
                  {"0\r\n 1e999 \r\n", "out of range"},
                  {"0\r\n 3e38 \r\n 3e38 \r\n", ""},  // a sum beyond single precision shows as Inf
              });
    folder.write("ACE.PLT", "0\r\n");
    run_cases(folder, "ACE.AVE", totals,
              {
                  {"", ""},
                  {"-1\r\n 50 \r\n 7", ""},
                  {"-1\r\n-inf\r\n", "not a number"},
                  {"-1\r\n 3e38 \r\n 3e38 \r\n", ""},  // the mean is held to round_even's limit
              });
    folder.write("ACE.AVE", "-1\r\n 3e38 \r\n 3e38 \r\n");
    EXPECT_EQ(read_pilot_totals("ACE   ").accuracy, round_limit);
}

TEST_F(DamagedFiles, MissionFile) {
    run_cases(folder, "MISSION.DAT", [] { read_mission_file(); },
              {
                  {"", "is empty: the number of wingmen is missing"},
                  {" 0 \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR", ""},  // last line without its line end
                  {" 0 \r\n 1 \r\n 3 \r\n 0 \r\nREGUL", ""},  // any other kind is a campaign mission
                  {" 0 \r\n 1 \r\n 3", "ends after line 3: the ground target is missing"},
                  {" nan \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR\r\n", "not a number"},
                  {" 0 \r\n inf \r\n", "not a number"},
                  {" 0 \r\n 1e999 \r\n", "out of range"},
                  {" 0 \r\n 65537 \r\n 3 \r\n", "waypoint count"},
                  {" 0 \r\n 1 \r\n 32768 \r\n 0 \r\nREGULAR\r\n", "craft at waypoint 1"},
                  {" -1 \r\n 1 \r\n 3 \r\n 0 \r\nREGULAR\r\n", "wingmen"},
                  {" 0 \r\n 1 \r\n-1 \r\n 0 \r\nREGULAR\r\n", "craft at waypoint 1"},
                  {" 0 \r\n 1.5 \r\n 3 \r\n 0 \r\nREGULAR\r\n", "waypoint count"},
                  {" 0 \r\n 1 \r\n 3 \r\n-1 \r\nREGULAR\r\n", "ground target"},
              });
}

// A mission number outside the campaign's whole numbers 1000..1009 is a
// fault of CURRENT.VTX, said before CAMP1.VTX is read.
TEST_F(DamagedFiles, CampaignProgress) {
    run_cases(folder, "CURRENT.VTX", read_campaign,
              {
                  {"", "is empty: the number of the next mission is missing"},
                  {" 1003", ""},
                  {" 1009 \r\n", ""},
                  {" nan \r\n", "not a number"},
                  {" 1e999 \r\n", "out of range"},
                  {"\r\n\r\n", "ends after line 2: the number of the next mission is missing"},
              });
    for (const char* number : {" 999 \r\n", " 1010 \r\n", " 1000.5 \r\n", " 70000 \r\n", " -1003 \r\n", " 3e38 \r\n"}) {
        folder.write("CURRENT.VTX", number);
        const std::string message = outcome(read_campaign);
        EXPECT_EQ(message.find("CURRENT.VTX:"), 0u) << number << message;
        EXPECT_NE(message.find("1000 to 1009"), std::string::npos) << number << message;
    }
    // The mission end never writes a number it could not read, nor one
    // that is no campaign mission.
    for (const char* number : {" 1e999 \r\n", " 3 \r\n", " 1008.5 \r\n"}) {
        folder.write("CURRENT.VTX", number);
        EXPECT_NE(outcome([] { advance_campaign(3, 3); }).find("CURRENT.VTX"), std::string::npos) << number;
        EXPECT_EQ(folder.read("CURRENT.VTX"), number);
    }
}

TEST_F(DamagedFiles, CampaignFile) {
    const std::string digits(60, '9');  // a number far beyond single precision
    const std::string huge = " 1000 \r\n 1 \r\n 2 \r\n" + digits + " RAIDERS\r\n";
    run_cases(folder, "CAMP1.VTX", read_campaign,
              {
                  {"", "not in the file"},
                  {" 1000 \r\n 1 \r\n 2 \r\nLINE", "closes it"},
                  {" 1000 \r\n nan \r\n", "not a number"},
                  {" 1000 \r\n 1e999 \r\n", "out of range"},
                  {" 1000 \r\n 1 \r\n inf \r\n", "not a number"},
                  {" 1000 \r\n 65536 \r\n", "waypoints"},
                  {"OLD 99999 BRIEFING\r\n 1000 \r\n 1 \r\n 2 \r\n 1001 \r\n", "16-bit"},
                  {huge.c_str(), ""},  // ends the text like any number above 999
                  {" 1000 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n 10 \r\n"
                   "zip2\r\n 1001 \r\n",
                   ""},
              });
    // Briefings longer than the screen are cut, not drawn past its last row.
    std::string long_briefing = " 1000 \r\n 1 \r\n 2 \r\n";
    for (int i = 0; i < 500; ++i) long_briefing += "LINE, AND MORE\r\n";
    folder.write("CAMP1.VTX", long_briefing + " 1001 \r\n");
    EXPECT_EQ(outcome(read_campaign), "");
}

TEST_F(DamagedFiles, EffectFile) {
    const std::string good = folder.read("VORANTEX.sfx");
    std::istringstream lines(good);
    std::vector<std::string> effect;
    for (std::string line; std::getline(lines, line);) effect.push_back(line.substr(0, 64));
    ASSERT_GE(effect.size(), 26u);
    const auto file_with = [&](int n, const std::string& line) {
        std::string text;
        for (int i = 0; i < 26; ++i) text += (i == n ? line : effect[static_cast<std::size_t>(i)]) + "\r\n";
        return text;
    };
    std::string first25;
    for (int i = 0; i < 25; ++i) first25 += effect[static_cast<std::size_t>(i)] + "\n";
    const std::string short_line = file_with(3, effect[3].substr(0, 40));
    const std::string channel_9 = file_with(4, effect[4].substr(0, 60) + "   9");
    const std::string channel_neg = file_with(4, effect[4].substr(0, 60) + "  -1");
    const std::string wide_value = file_with(5, "9999" + effect[5].substr(4));
    const std::string comma = file_with(6, effect[6].substr(0, 30) + "," + effect[6].substr(31));
    const std::string lf_only = [&] {
        std::string text;
        for (int i = 0; i < 26; ++i) text += effect[static_cast<std::size_t>(i)] + "\n";
        return text;
    }();
    run_cases(folder, "VORANTEX.sfx", load_effects,
              {
                  {"", "0 effect lines"},
                  {first25.c_str(), "25 effect lines"},
                  {short_line.c_str(), "line 4"},
                  {channel_9.c_str(), "channel 9"},
                  {channel_neg.c_str(), "channel -1"},
                  {wide_value.c_str(), "9999"},
                  {comma.c_str(), "line 7"},
                  {lf_only.c_str(), ""},
              });
}

// Sound files are played, not parsed: whatever stands in their place, a
// request plays at most one block of what follows the header, or nothing.
TEST_F(DamagedFiles, SoundFilesNeverStopTheProgram) {
    const fs::path outside = folder.path().parent_path() / ("vx-outside-" + std::to_string(::getpid()) + ".WAV");
    std::ofstream(outside) << std::string(1000, 'x');
    const struct {
        const char* label;
        std::function<void()> make;
        std::size_t samples;
        bool left_behind;
    } cases[] = {
        {"missing", [] {}, 0, false},
        {"empty", [&] { folder.write("EXP.WAV", ""); }, 0, false},
        {"shorter than the header", [&] { folder.write("EXP.WAV", std::string(10, 'x')); }, 0, true},
        {"header only", [&] { folder.write("EXP.WAV", std::string(44, 'x')); }, 0, true},
        {"one sample", [&] { folder.write("EXP.WAV", std::string(45, 'x')); }, 1, true},
        {"longer than a block", [&] { folder.write("EXP.WAV", std::string(100000, 'x')); }, transfer_block, true},
        {"directory", [] { fs::create_directory("EXP.WAV"); }, 0, true},
        {"fifo", [] { ASSERT_EQ(::mkfifo("EXP.WAV", 0644), 0); }, 0, true},
        {"link out of the folder", [&] { fs::create_symlink(outside, "EXP.WAV"); }, 0, true},
    };
    for (const auto& c : cases) {
        fs::remove_all("EXP.WAV");
        c.make();
        QuietHost quiet;
        DigitalSound card(quiet.host);
        card.enabled = true;
        card.dma_channel = 1;
        EXPECT_EQ(outcome([&] { card.play_sound_file("EXP.WAV", 11000); }), "") << c.label;
        EXPECT_EQ(quiet.host.last_samples().size(), c.samples) << c.label;
        EXPECT_EQ(fs::exists(fs::symlink_status("EXP.WAV")), c.left_behind) << c.label;
    }
    fs::remove_all("EXP.WAV");
    EXPECT_EQ(fs::file_size(outside), 1000u);
    fs::remove(outside);
}

// Whole programs: a damaged file ends the system with status 1 and the
// message on standard error; the programs start as usual otherwise.
TEST_F(DamagedFiles, ProgramsStopWithStatusOneAndTheFileNamed) {
    const struct {
        const char* program;
        const char* file;
        std::string content;
    } cases[] = {
        {"VT_M", "VX.CFG", " 200 \r\n 2 \r\n"},
        {"VX_M", "VX.CFG", " nan \r\n"},
        {"ZEK2", "VX.CFG", " 1e999 \r\n"},
        {"ZEK_D", "VX.CFG", ""},
        {"VT_M", "PILOT.DAT", "../../etc\r\n"},
        {"VT_M", "VORANTEX.sfx", "&h20\r\n"},
        {"ZEK2", "MISSION.DAT", " 0 \r\n 12 \r\n"},
        {"ZEK2", "VORANTEX.sfx", ""},
        {"VX_M", "VORANTEX.sfx", std::string(1, '\0')},
    };
    const std::string mission = " 0 \r\n 1 \r\n 2 \r\n 0 \r\nREGULAR\r\n";
    for (const auto& c : cases) {
        test::GameFolder fresh;
        fresh.write("MISSION.DAT", mission);
        fresh.write(c.file, c.content);
        const test::RunResult r = test::run_script(c.program, "run 50\n");
        EXPECT_EQ(r.status, 1) << c.program << " with " << c.file;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << c.program << ": " << r.err;
    }
    for (const char* program : {"VT_M", "VX_M", "ZEK2", "ZEK_D"}) {
        test::GameFolder fresh;
        fresh.write("MISSION.DAT", mission);
        for (const char* sound : {"S.WAV", "AFT.WAV", "REV.WAV", "EXP.WAV"}) fresh.remove(sound);
        const test::RunResult r = test::run_script(program, "run 50\n");
        EXPECT_EQ(r.status, 0) << program << ": " << r.err;
    }
}

}  // namespace
}  // namespace vx
