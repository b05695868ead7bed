#include "digital_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host_headless.h"
#include "test_support.h"

namespace vx {
namespace {

// Sets BLASTER (or removes it) for one test and puts the old value back.
class BlasterVariable {
public:
    explicit BlasterVariable(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("BLASTER")) old_ = old;
        if (value) ::setenv("BLASTER", value->c_str(), 1);
        else ::unsetenv("BLASTER");
    }
    ~BlasterVariable() {
        if (old_) ::setenv("BLASTER", old_->c_str(), 1);
        else ::unsetenv("BLASTER");
    }

private:
    std::optional<std::string> old_;
};

struct Streams {
    explicit Streams(const std::string& text) : script(text) {}
    std::istringstream script;
    std::ostringstream out, err;
};

// A headless host that also keeps the order of halts and starts.
class CardHost : private Streams, public HeadlessHost {
public:
    explicit CardHost(const std::string& script_text = "") : Streams(script_text), HeadlessHost(script, out, err) {}
    void stop_samples() override {
        calls.push_back("stop");
        HeadlessHost::stop_samples();
    }
    void play_samples(const std::string& name, int requested_rate, double playback_rate,
                      std::vector<std::uint8_t> samples) override {
        calls.push_back("play " + name + " " + std::to_string(samples.size()));
        HeadlessHost::play_samples(name, requested_rate, playback_rate, std::move(samples));
    }
    std::vector<std::string> calls;
};

// A file of `header` bytes of 0xEE followed by `samples` bytes counting up.
std::string sound_file(std::size_t header, std::size_t samples) {
    std::string bytes(header, '\xEE');
    for (std::size_t i = 0; i < samples; ++i) bytes += static_cast<char>(i % 251);
    return bytes;
}

std::string row_text(const Surface& surface, int row, int length) {
    std::string text;
    for (int column = 1; column <= length; ++column) text += static_cast<char>(surface.read_text_cell(row, column));
    return text;
}

class DigitalSoundTest : public ::testing::Test {
protected:
    test::GameFolder folder;
    BlasterVariable blaster{std::string("A220 I5 D1 T4")};
    CardHost host;
    DigitalSound card{host};
};

TEST(BlasterTest, LettersAreUpperCaseOnlyAndLaterOnesWin) {
    const struct {
        const char* blaster;
        int base_port;
        int dma_channel;
    } cases[] = {
        {"A220 I5 D1 T4", 0x220, 1}, {"a220 d1", 0, 0}, {"A220 D1 A240 D3", 0x240, 3},
        {"T6 D5 A280 H5", 0x280, 5}, {"A22", 0x22, 0},  {"I7 D", 0, 0},
    };
    for (const auto& c : cases) {
        BlasterVariable variable{std::string(c.blaster)};
        CardHost host;
        DigitalSound card(host);
        card.read_blaster_settings(audio_failed_message);
        EXPECT_TRUE(card.enabled) << c.blaster;
        EXPECT_EQ(card.base_port, c.base_port) << c.blaster;
        EXPECT_EQ(card.dma_channel, c.dma_channel) << c.blaster;
        EXPECT_EQ(host.boundary_count(), 0) << "no wait when BLASTER is set";
    }
}

TEST(BlasterTest, NoSettingsShowTheMessageAndWaitTwoSecondsOrAKey) {
    const struct {
        std::optional<std::string> blaster;
        const char* message;
        const char* script;
        int min_boundaries, max_boundaries;
    } cases[] = {
        {std::string(""), audio_failed_message, "run 100\n", 36, 38},
        {std::string(""), sound_disabled_message, "run 3\nkey X\nrun 1\n", 4, 4},
    };
    for (const auto& c : cases) {
        BlasterVariable variable{c.blaster};
        CardHost host(c.script);
        DigitalSound card(host);
        card.read_blaster_settings(c.message);
        EXPECT_FALSE(card.enabled);
        EXPECT_EQ(row_text(host.surface(), 1, static_cast<int>(std::string(c.message).size())), c.message);
        EXPECT_EQ(host.surface().text_row(), 2) << "the message ends its line";
        EXPECT_GE(host.boundary_count(), c.min_boundaries) << c.message;
        EXPECT_LE(host.boundary_count(), c.max_boundaries) << c.message;
        EXPECT_EQ(host.keys().pending(), std::string(c.script).find("key") != std::string::npos)
            << "a key that ends the wait stays in the buffer";
        // Every later request is silent.
        card.play_sound_file("EXP.WAV", 11025);
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST(BlasterTest, HostSuppliesACardWhenTheEnvironmentHasNone) {
    BlasterVariable variable{std::nullopt};
    CardHost host;
    DigitalSound card(host);
    card.read_blaster_settings(audio_failed_message);
    EXPECT_TRUE(card.enabled);
    EXPECT_EQ(card.base_port, 0x220);
    EXPECT_EQ(card.dma_channel, 1);
}

TEST(TimeConstantTest, RatesGiveTheDspTimeConstant) {
    const struct {
        std::int32_t rate;
        int constant;
    } cases[] = {{11025, 166}, {11000, 166}, {22050, 211}, {8000, 131}, {3906, 0}, {1000, 0}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(DigitalSound::time_constant(c.rate), c.constant) << c.rate;
}

TEST_F(DigitalSoundTest, WavFilePlaysItsSamplesAfterTheHeaderAtTheTimeConstantRate) {
    folder.write("EXP.WAV", sound_file(44, 10000));
    card.read_blaster_settings(audio_failed_message);
    card.play_sound_file("EXP.WAV", 11000);
    EXPECT_EQ(card.dsp_bytes, (std::vector<std::uint8_t>{0xD0, 0x40, 166, 0x14, 0x0F, 0x27}));
    ASSERT_EQ(host.last_samples().size(), 10000u);
    EXPECT_EQ(host.last_samples()[0], 0);
    EXPECT_EQ(host.last_samples()[9999], 9999 % 251);
    EXPECT_NEAR(host.last_playback_rate(), 1000000.0 / 90, 1e-6);
    EXPECT_EQ(host.sound_events(), (std::vector<std::string>{"wav EXP.WAV 11000"}));
}

TEST_F(DigitalSoundTest, FileNamesEndingInWavOfAnyCaseSkipTheHeaderOthersPlayFromTheFirstByte) {
    card.read_blaster_settings(audio_failed_message);
    const struct {
        const char* name;
        std::size_t header;
    } cases[] = {{"SHOT.RAW", 0}, {"boom.wav", 44}, {"WAV", 44}, {"WAVE.SND", 0}};
    for (const auto& c : cases) {
        folder.write(c.name, sound_file(0, 500));
        card.play_sound_file(c.name, 11025);
        ASSERT_EQ(host.last_samples().size(), 500 - c.header) << c.name;
        EXPECT_EQ(host.last_samples()[0], c.header % 251) << c.name;
    }
}

TEST_F(DigitalSoundTest, OnlyTheFirstBlockOfALongSoundIsHeard) {
    folder.write("S.WAV", sound_file(44, 40000));
    card.read_blaster_settings(audio_failed_message);
    card.play_sound_file("S.WAV", 11025);
    ASSERT_EQ(host.last_samples().size(), 32000u);
    EXPECT_EQ(host.last_samples()[31999], 31999 % 251);
    // Count 31999 = 0x7CFF.
    EXPECT_EQ(card.dsp_bytes, (std::vector<std::uint8_t>{0xD0, 0x40, 166, 0x14, 0xFF, 0x7C}));
}

TEST_F(DigitalSoundTest, MissingOrEmptyFileIsSilentAndLeavesNoFileBehind) {
    card.read_blaster_settings(audio_failed_message);
    folder.remove("AFT.WAV");
    folder.write("REV.WAV", "");
    card.play_sound_file("", 11000);
    for (const char* name : {"AFT.WAV", "REV.WAV"}) {
        card.play_sound_file(name, 11000);
        EXPECT_FALSE(folder.exists(name)) << name;
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(card.dsp_bytes.empty());
    EXPECT_EQ(host.surface().text_row(), 1) << "no message";
}

TEST_F(DigitalSoundTest, WavWithNothingAfterItsHeaderOnlyHaltsTheSoundPlaying) {
    folder.write("SHORT.WAV", sound_file(30, 0));
    card.read_blaster_settings(audio_failed_message);
    card.play_sound_file("EXP.WAV", 11000);
    card.play_sound_file("SHORT.WAV", 11000);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[2], "stop");
    EXPECT_EQ(card.dsp_bytes, (std::vector<std::uint8_t>{0xD0}));
    EXPECT_FALSE(host.samples_playing());
}

TEST_F(DigitalSoundTest, ASecondRequestCutsOffTheFirst) {
    folder.write("A.WAV", sound_file(44, 300));
    folder.write("B.WAV", sound_file(44, 200));
    card.read_blaster_settings(audio_failed_message);
    card.play_sound_file("A.WAV", 11000);
    card.play_sound_file("B.WAV", 11025);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "play A.WAV 300", "stop", "play B.WAV 200"}));
    EXPECT_EQ(host.last_samples().size(), 200u);
}

TEST_F(DigitalSoundTest, UnsupportedChannelOrRateGivesItsMessageAndNoSound) {
    folder.write("EXP.WAV", sound_file(44, 100));
    const struct {
        const char* blaster;
        std::int32_t rate;
        const char* message;
        int boundaries;
    } cases[] = {
        {"A220 D5", 11025, "Only DMA channels 0-3 are supported", 37},
        {"A220 D1", 23000, "You need a sound card with a DSP v3.x+ to play at high speed.", 0},
    };
    for (const auto& c : cases) {
        BlasterVariable variable{std::string(c.blaster)};
        CardHost host("run 100\n");
        DigitalSound card(host);
        card.read_blaster_settings(audio_failed_message);
        card.play_sound_file("EXP.WAV", c.rate);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"stop"})) << c.message;
        EXPECT_EQ(card.dsp_bytes, (std::vector<std::uint8_t>{0xD0})) << c.message;
        EXPECT_EQ(row_text(host.surface(), 1, static_cast<int>(std::string(c.message).size())), c.message);
        EXPECT_NEAR(host.boundary_count(), c.boundaries, 1) << c.message;
    }
}

TEST_F(DigitalSoundTest, SoundSettingBelowFullPlaysNoDigitisedSound) {
    card.read_blaster_settings(audio_failed_message);
    card.play_sound_file_if_full(0, "EXP.WAV", 11025);
    card.play_sound_file_if_full(1, "EXP.WAV", 11025);
    EXPECT_TRUE(host.calls.empty());
    card.play_sound_file_if_full(2, "EXP.WAV", 11025);
    EXPECT_EQ(host.sound_events(), (std::vector<std::string>{"wav EXP.WAV 11025"}));
}

// The delivered sound files: valid headers, 8-bit mono 11025 Hz, at most
// one block of samples, starting and ending at the silent value.
TEST_F(DigitalSoundTest, DeliveredSoundFilesAreShortEightBitMono) {
    for (const char* name : {"S.WAV", "AFT.WAV", "REV.WAV", "EXP.WAV"}) {
        const std::string bytes = folder.read(name);
        ASSERT_GT(bytes.size(), 44u + 1000) << name;
        const auto u16 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        };
        const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
        EXPECT_EQ(u32(4), bytes.size() - 8) << name;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << name;
        EXPECT_EQ(u16(20), 1u) << name << ": PCM";
        EXPECT_EQ(u16(22), 1u) << name << ": mono";
        EXPECT_EQ(u32(24), 11025u) << name;
        EXPECT_EQ(u16(34), 8u) << name;
        EXPECT_EQ(bytes.substr(36, 4), "data") << name;
        EXPECT_EQ(u32(40), bytes.size() - 44) << name;
        EXPECT_LE(bytes.size() - 44, transfer_block) << name;
        EXPECT_NEAR(static_cast<unsigned char>(bytes[44]), 128, 2) << name;
        EXPECT_NEAR(static_cast<unsigned char>(bytes.back()), 128, 2) << name;
    }
}

}  // namespace
}  // namespace vx
