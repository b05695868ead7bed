#include "fm_effects.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control.h"
#include "host_headless.h"
#include "test_support.h"

namespace vx {
namespace {

// Standard OPL2 operator offset of each melodic channel.
constexpr int operator_offset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// The 15 registers of a channel in write order, from the OPL2 layout.
std::vector<int> registers_of_channel(int c) {
    const int o = operator_offset[c];
    return {0xB0 + c, 0x20 + o, 0x23 + o, 0x40 + o, 0x43 + o, 0x60 + o, 0x63 + o, 0x80 + o,
            0x83 + o, 0xA0 + c, 0xBD,     0xC0 + c, 0xE0 + o, 0xE3 + o, 0xB0 + c};
}

// A line whose value fields are 1..15 in hexadecimal, then the channel field.
std::string numbered_line(const std::string& channel_field) {
    std::string line;
    for (int k = 1; k <= 15; ++k) {
        static const char* digits = "0123456789ABCDEF";
        line += std::string("&h0") + digits[k];
    }
    return line + channel_field;
}

// An effect file of `count` lines, all numbered_line on channel 0 unless
// replaced in `lines`.
std::string effect_file(int count, const std::vector<std::pair<int, std::string>>& lines = {}) {
    std::vector<std::string> all(static_cast<std::size_t>(count), numbered_line("   0"));
    for (const auto& [n, text] : lines) all[static_cast<std::size_t>(n)] = text;
    std::string file;
    for (const std::string& line : all) file += line + "\r\n";
    return file;
}

struct NoScript {
    std::istringstream script;
    std::ostringstream out, err;
};

// A headless host without a script that also notes how many register writes
// had been made when each effect was announced.
class NotingHost : private NoScript, public HeadlessHost {
public:
    NotingHost() : HeadlessHost(script, out, err) {}
    void fm_effect_started(int effect) override {
        writes_before_effect.push_back(opl_writes().size());
        HeadlessHost::fm_effect_started(effect);
    }
    std::vector<std::size_t> writes_before_effect;
};

class FmEffectsTest : public ::testing::Test {
protected:
    std::string load_error(const std::string& content) {
        folder.write(fm_effects_file, content);
        try {
            fm.load_fm_effects();
        } catch (const FatalError& e) {
            return e.what();
        }
        return "";
    }

    test::GameFolder folder;
    NotingHost host;
    FmEffects fm{host};
};

TEST_F(FmEffectsTest, EffectOnChannelThreeWritesItsRegistersInListOrder) {
    // Channel 3 written both ways the format allows.
    folder.write(fm_effects_file, effect_file(26, {{4, numbered_line("&h03")}, {6, numbered_line("   3")}}));
    fm.load_fm_effects();
    for (const int n : {4, 6}) {
        const std::size_t start = host.opl_writes().size();
        fm.play_fm_effect(n);
        ASSERT_EQ(host.opl_writes().size(), start + 15);
        const std::vector<int> expected = {0xB3, 0x28, 0x2B, 0x48, 0x4B, 0x68, 0x6B, 0x88,
                                           0x8B, 0xA3, 0xBD, 0xC3, 0xE8, 0xEB, 0xB3};
        for (int k = 0; k < 15; ++k) {
            EXPECT_EQ(host.opl_writes()[start + k].first, expected[k]) << "effect " << n << " write " << k + 1;
            EXPECT_EQ(host.opl_writes()[start + k].second, k + 1) << "effect " << n << " write " << k + 1;
        }
    }
    // Each effect is announced before its first write.
    EXPECT_EQ(host.sound_events(), (std::vector<std::string>{"fm 4", "fm 6"}));
    EXPECT_EQ(host.writes_before_effect, (std::vector<std::size_t>{0, 15}));
}

TEST_F(FmEffectsTest, EveryChannelListFollowsTheOperatorLayout) {
    folder.write(fm_effects_file, effect_file(26));
    fm.load_fm_effects();
    for (int c = 0; c < 9; ++c) {
        const std::vector<int> expected = registers_of_channel(c);
        for (int k = 1; k <= 15; ++k)
            EXPECT_EQ(fm.channel_register(c, k), expected[static_cast<std::size_t>(k - 1)])
                << "channel " << c << " position " << k;
    }
}

TEST(FmFieldTest, DecimalAndHexadecimalFieldsDecodeAlike) {
    const struct {
        const char* field;
        int value;
    } cases[] = {
        {"  32", 32},  {"&h20", 32},  {"&H20", 32},  {"0032", 32}, {"   3", 3},  {"&h03", 3},
        {"&hff", 255}, {"&HfF", 255}, {" 255", 255}, {"   0", 0},  {"&h3F", 63}, {"&HBD", 0xBD},
    };
    for (const auto& c : cases) EXPECT_EQ(FmEffects::decode_field(c.field), c.value) << '"' << c.field << '"';
}

TEST_F(FmEffectsTest, SoundOffWritesNothing) {
    folder.write(fm_effects_file, effect_file(26));
    fm.load_fm_effects();
    fm.play_fm_effect_if_on(0, 2);
    EXPECT_TRUE(host.opl_writes().empty());
    EXPECT_TRUE(host.sound_events().empty());
    fm.play_fm_effect_if_on(1, 2);
    fm.play_fm_effect_if_on(2, 7);
    EXPECT_EQ(host.opl_writes().size(), 30u);
    EXPECT_EQ(host.sound_events(), (std::vector<std::string>{"fm 2", "fm 7"}));
}

TEST_F(FmEffectsTest, OnlyTheFirst26LinesAreRead) { EXPECT_EQ(load_error(effect_file(26) + "not an effect\r\n"), ""); }

TEST_F(FmEffectsTest, MalformedFilesStopTheProgramNamingFileAndLine) {
    const struct {
        std::string content;
        std::vector<std::string> message_parts;
    } cases[] = {
        {effect_file(25), {"VORANTEX.sfx", "25 effect lines", "26"}},
        {"", {"VORANTEX.sfx", "0 effect lines"}},
        {effect_file(26, {{3, numbered_line("   ")}}), {"VORANTEX.sfx", "line 4", "63 characters"}},
        {effect_file(26, {{3, ""}}), {"VORANTEX.sfx", "line 4", "0 characters"}},
        {effect_file(26, {{7, numbered_line("   9")}}), {"VORANTEX.sfx", "line 8", "channel 9"}},
        {effect_file(26, {{7, numbered_line("&hFF")}}), {"VORANTEX.sfx", "line 8", "channel 255"}},
        {effect_file(26, {{9, numbered_line("   1").replace(4, 4, " 300")}}),
         {"VORANTEX.sfx", "line 10", "field 2", "300"}},
    };
    for (const auto& c : cases) {
        const std::string message = load_error(c.content);
        ASSERT_FALSE(message.empty()) << "accepted: " << c.content.substr(0, 80);
        for (const std::string& part : c.message_parts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    EXPECT_TRUE(host.opl_writes().empty());
}

TEST_F(FmEffectsTest, MissingFileIsFileNotFound) {
    folder.remove(fm_effects_file);
    try {
        fm.load_fm_effects();
        ADD_FAILURE() << "loaded without a file";
    } catch (const FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found: VORANTEX.sfx (in " + folder.path().string() + ")");
    }
}

// The delivered effect file, as the game folder holds it.
TEST_F(FmEffectsTest, DeliveredFileHas26LinesOfTheLayoutAndFitsItsUses) {
    const std::string content = folder.read(fm_effects_file);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = content.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "line without CR LF";
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 26u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), 64u) << line;
        EXPECT_NE(line[0], ' ') << "a leading blank would be lost when the line is read: " << line;
    }

    fm.load_fm_effects();
    std::vector<int> channel(26);
    for (int n = 0; n < 26; ++n) {
        const std::size_t start = host.opl_writes().size();
        fm.play_fm_effect(n);
        channel[static_cast<std::size_t>(n)] = host.opl_writes()[start].first - 0xB0;
        // No effect turns on rhythm mode, which would take channels 6 to 8.
        EXPECT_EQ(host.opl_writes()[start + 10].second & 0x20, 0) << "effect " << n;
    }
    EXPECT_EQ(channel[9], channel[25]) << "silence must key off the hum's channel";
    EXPECT_NE(channel[5], channel[11]);
    EXPECT_NE(channel[13], channel[1]);
    EXPECT_NE(channel[25], channel[2]);
    // The hum stays keyed on; the silence keys its channel off.
    const auto last_key_write = [&](int n) {
        const std::size_t start = host.opl_writes().size();
        fm.play_fm_effect(n);
        return host.opl_writes()[start + 14].second;
    };
    EXPECT_NE(last_key_write(9) & 0x20, 0);
    EXPECT_EQ(last_key_write(25) & 0x20, 0);
}

}  // namespace
}  // namespace vx
