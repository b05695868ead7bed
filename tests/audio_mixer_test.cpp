#include "audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "fm_effects.h"
#include "host_headless.h"
#include "test_support.h"

namespace vx {
namespace {

constexpr int rate = 44100;

struct NoScript {
    std::istringstream script;
    std::ostringstream out, err;
};

// Plays the delivered effects and sounds through the mixer as the window
// host does, and keeps the rendered stream for measuring.
class Rendering : private NoScript {
public:
    Rendering() { fm.load_fm_effects(); }

    void effect(int n) {
        fm.play_fm_effect(n);
        for (; forwarded_ < host.opl_writes().size(); ++forwarded_)
            mixer.opl_write(host.opl_writes()[forwarded_].first, host.opl_writes()[forwarded_].second);
    }
    void render(double seconds) {
        const std::size_t start = stream.size();
        const std::size_t frames = static_cast<std::size_t>(std::lround(seconds * rate));
        stream.resize(start + frames);
        // In blocks, as an audio device asks for them.
        for (std::size_t done = 0; done < frames; done += 512)
            mixer.render(stream.data() + start + done, static_cast<int>(std::min<std::size_t>(512, frames - done)));
    }
    double seconds() const { return static_cast<double>(stream.size()) / rate; }

    // Level in dB of full scale over from..to seconds of the stream.
    double level(double from, double to) const {
        const auto a = static_cast<std::size_t>(from * rate);
        const auto b = std::min(stream.size(), static_cast<std::size_t>(to * rate));
        double sum = 0;
        for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(stream[i]) * stream[i];
        const double rms = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, b - a)));
        return 20 * std::log10(rms / 32768 + 1e-9);
    }
    // Seconds from `from` to the end of the last 10 ms window above -60 dB.
    double sounding_length(double from) const {
        double last = from;
        for (double t = from; t + 0.01 <= seconds(); t += 0.01)
            if (level(t, t + 0.01) > -60) last = t + 0.01;
        return last - from;
    }

    test::GameFolder folder;
    HeadlessHost host{script, out, err};
    FmEffects fm{host};
    AudioMixer mixer{rate};
    std::vector<std::int16_t> stream;

private:
    std::size_t forwarded_ = 0;
};

// A sine of `frequency` Hz, amplitude 100 around 128, `count` samples at
// `sample_rate`.
std::vector<std::uint8_t> sine(double frequency, double sample_rate, std::size_t count) {
    std::vector<std::uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(
            std::lround(128 + 100 * std::sin(2 * std::numbers::pi * frequency * i / sample_rate)));
    return samples;
}

// Upward zero crossings per second over from..to seconds.
double frequency_of(const std::vector<std::int16_t>& stream, double from, double to) {
    int crossings = 0;
    for (auto i = static_cast<std::size_t>(from * rate) + 1; i < static_cast<std::size_t>(to * rate); ++i)
        if (stream[i - 1] < 0 && stream[i] >= 0) ++crossings;
    return crossings / (to - from);
}

TEST(AudioMixerFmTest, ClickIsAudibleAndShort) {
    Rendering r;
    r.effect(2);
    r.render(1.0);
    EXPECT_GT(r.level(0, 0.02), -40);
    EXPECT_GT(r.sounding_length(0), 0.0);
    EXPECT_LT(r.sounding_length(0), 0.3);
}

TEST(AudioMixerFmTest, HumSustainsUntilTheSilenceEffect) {
    Rendering r;
    r.effect(9);
    r.render(2.0);
    EXPECT_GT(r.level(0.5, 1.0), -45);
    EXPECT_GT(r.level(1.5, 2.0), -45) << "the hum fades";
    r.effect(25);
    r.render(1.0);
    EXPECT_LT(r.sounding_length(2.0), 0.3) << "the hum does not stop";
    EXPECT_LT(r.level(2.5, 3.0), -80);
}

TEST(AudioMixerFmTest, EffectRestartsWhenPlayedAgainOnItsChannel) {
    // The chip keeps a finished percussive effect keyed on; the next one must
    // still start its envelope again, both after it has died away and while
    // it is still sounding.
    Rendering r;
    for (const double gap : {0.6, 0.6, 0.05, 0.05}) {
        const double start = r.seconds();
        r.effect(10);
        r.render(gap);
        EXPECT_GT(r.level(start, start + 0.02), -35) << "shot at " << start << " s";
    }
}

TEST(AudioMixerFmTest, EnemyShotsPlayedTogetherSoundTogether) {
    Rendering alone, both;
    alone.effect(5);
    alone.render(0.3);
    both.effect(5);
    both.effect(11);
    both.render(0.3);
    EXPECT_GT(both.level(0, 0.1), alone.level(0, 0.1) + 1);
}

// An OPL2 plays sines whatever the wave-select registers hold until
// register 0x01 enables them; it keeps their values meanwhile.
TEST(AudioMixerFmTest, WaveSelectSoundsOnlyWhileEnabled) {
    Rendering sine, selected, enabled, enabled_then_not;
    for (Rendering* r : {&sine, &selected, &enabled, &enabled_then_not}) r->effect(9);  // the hum, channel 0
    for (Rendering* r : {&selected, &enabled, &enabled_then_not}) {
        r->mixer.opl_write(0xE0, 1);
        r->mixer.opl_write(0xE3, 1);
    }
    enabled.mixer.opl_write(0x01, 0x20);
    enabled_then_not.mixer.opl_write(0x01, 0x20);
    enabled_then_not.mixer.opl_write(0x01, 0x00);
    for (Rendering* r : {&sine, &selected, &enabled, &enabled_then_not}) r->render(0.25);
    EXPECT_GT(sine.level(0, 0.25), -40);
    EXPECT_EQ(selected.stream, sine.stream);
    EXPECT_NE(enabled.stream, sine.stream);
    EXPECT_EQ(enabled_then_not.stream, sine.stream);
}

// Nothing sounding, the stream is silence and the emulator does not run: at
// the start, and again once a released note has died away and a voice has
// ended; a register write runs it again.
TEST(AudioMixerFmTest, TheEmulatorRestsWhileNothingSounds) {
    Rendering r;
    r.render(0.5);
    EXPECT_EQ(r.mixer.emulated_frames(), 0u);
    EXPECT_TRUE(std::all_of(r.stream.begin(), r.stream.end(), [](std::int16_t s) { return s == 0; }));

    r.effect(9);  // the hum sustains until the silence effect
    r.render(1.0);
    const std::uint64_t humming = r.mixer.emulated_frames();
    EXPECT_GE(humming, static_cast<std::uint64_t>(rate));
    EXPECT_GT(r.level(0.6, 1.5), -40);
    r.effect(25);
    r.mixer.play_samples(sine(1000, 11025, 2205), 11025);  // 0.2 s
    r.render(3.0);
    const std::uint64_t after_release = r.mixer.emulated_frames();
    EXPECT_LT(after_release - humming, static_cast<std::uint64_t>(3 * rate)) << "the emulator never rested";
    r.render(1.0);
    EXPECT_EQ(r.mixer.emulated_frames(), after_release);
    EXPECT_LT(r.level(4.0, 5.5), -90);

    r.effect(10);
    r.render(0.1);
    EXPECT_GT(r.mixer.emulated_frames(), after_release);
    EXPECT_GT(r.level(5.5, 5.6), -40);
}

TEST(AudioMixerVoiceTest, SamplesPlayAtTheirRateForTheirLength) {
    // 1111 samples at 1000000 / 90 Hz: 0.1 s of a 1000 Hz tone.
    const double playback = 1000000.0 / 90;
    AudioMixer mixer(rate);
    mixer.play_samples(sine(1000, playback, 1111), playback);
    std::vector<std::int16_t> out(rate / 5);
    mixer.render(out.data(), static_cast<int>(out.size()));
    EXPECT_NEAR(frequency_of(out, 0.01, 0.09), 1000, 20);
    const auto last_loud = std::find_if(out.rbegin(), out.rend(), [](std::int16_t s) { return std::abs(s) > 300; });
    const double end = static_cast<double>(out.rend() - last_loud) / rate;
    EXPECT_NEAR(end, 0.1, 0.003);
    // About a third of full scale at amplitude 100 of 128.
    const auto peak = *std::max_element(out.begin(), out.end());
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 16000);
}

TEST(AudioMixerVoiceTest, NewSoundOrStopCutsOffTheOneStillPlayingWithoutAClick) {
    // The cut comes at a crest of the 1000 Hz tone, a quarter period after
    // 0.2 s, where a hard cut would jump by the whole amplitude.
    const std::size_t cut = rate / 5 + 11;
    for (const bool stop : {false, true}) {
        AudioMixer mixer(rate);
        mixer.play_samples(sine(1000, 11025, 11025), 11025);
        std::vector<std::int16_t> out(rate / 2);
        mixer.render(out.data(), static_cast<int>(cut));
        ASSERT_GT(std::abs(out[cut - 1]), 8000) << "not at a crest";
        if (stop) mixer.stop_samples();
        else mixer.play_samples(std::vector<std::uint8_t>(5000, 128), 11025);
        mixer.render(out.data() + cut, static_cast<int>(out.size() - cut));
        // Quiet from 10 ms after the cut.
        for (std::size_t i = cut + rate / 100; i < out.size(); ++i) ASSERT_LT(std::abs(out[i]), 100) << i;
        // No step at the cut larger than the tone's own steepest step.
        int tone_step = 0, cut_step = 0;
        for (std::size_t i = rate / 10; i < cut; ++i) tone_step = std::max(tone_step, std::abs(out[i] - out[i - 1]));
        for (std::size_t i = cut; i < cut + rate / 50; ++i)
            cut_step = std::max(cut_step, std::abs(out[i] - out[i - 1]));
        EXPECT_LE(cut_step, tone_step) << (stop ? "stop" : "new sound");
    }
}

TEST(AudioMixerVoiceTest, LoudVoiceOverLoudEffectsBendsInsteadOfClipping) {
    Rendering r;
    for (const int n : {1, 13, 5, 11, 10}) r.effect(n);
    std::vector<std::uint8_t> square(11025);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 255 : 0;
    r.mixer.play_samples(square, 11025);
    r.render(0.5);
    const auto clipped =
        std::count_if(r.stream.begin(), r.stream.end(), [](std::int16_t s) { return s == 32767 || s == -32768; });
    EXPECT_EQ(clipped, 0);
}

TEST(AudioMixerThreadTest, HandOverFromTheGameThreadWhileTheAudioThreadRenders) {
    Rendering r;
    std::vector<std::int16_t> block(256);
    bool done = false;
    std::mutex done_mutex;
    std::thread audio([&] {
        for (;;) {
            r.mixer.render(block.data(), static_cast<int>(block.size()));
            const std::lock_guard lock(done_mutex);
            if (done) return;
        }
    });
    for (int i = 0; i < 200; ++i) {
        r.effect(i % 2 ? 10 : 2);
        r.mixer.play_samples(sine(500, 11025, 300), 11025);
        if (i % 7 == 0) r.mixer.stop_samples();
    }
    r.effect(9);
    {
        const std::lock_guard lock(done_mutex);
        done = true;
    }
    audio.join();
    // Every write arrived: the hum, written last, is sounding.
    r.render(0.5);
    EXPECT_GT(r.level(0.3, 0.5), -45);
}

// The volume scales the whole mix: at 100 every sample is today's, at 50
// each is half of it (to the nearest), at 0 the stream is silent.
TEST(AudioMixerVolumeTest, TheWholeMixScalesAndFullVolumeIsTheSameStream) {
    const auto rendered = [](std::optional<int> volume) {
        Rendering r;
        if (volume) r.mixer.set_volume(*volume);
        for (const int n : {1, 13, 5}) r.effect(n);
        r.mixer.play_samples(sine(440, 11025, 5000), 11025);
        r.render(0.4);
        return r.stream;
    };
    const std::vector<std::int16_t> today = rendered(std::nullopt);
    ASSERT_GT(*std::max_element(today.begin(), today.end()), 1000) << "nothing sounds";
    EXPECT_EQ(rendered(100), today);
    const std::vector<std::int16_t> half = rendered(50), none = rendered(0);
    ASSERT_EQ(half.size(), today.size());
    for (std::size_t i = 0; i < today.size(); ++i)
        ASSERT_LE(std::abs(2 * half[i] - today[i]), 2) << i << ": " << half[i] << " of " << today[i];
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace vx
