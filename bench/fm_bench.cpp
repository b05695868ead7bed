// FM sound: one second of the window host's audio stream (48000 Hz, in the
// device's blocks of 512 frames) with all nine channels of the emulated
// OPL2 sounding a held note, and with nothing sounding (every note released
// and faded out), as in a silent menu.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio_mixer.h"

namespace {

// The window host's stream.
constexpr int rate = 48000;
constexpr int block = 512;

const int operator_offsets[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// A held organ-like note on each channel: both operators loud, sustained,
// keyed on at a different pitch per channel.
void sound_nine_channels(vx::AudioMixer& mixer) {
    mixer.opl_write(0x01, 0x20);  // waveform select on
    for (int channel = 0; channel < 9; ++channel) {
        for (const int op : {operator_offsets[channel], operator_offsets[channel] + 3}) {
            mixer.opl_write(0x20 + op, 0x21);  // sustained, multiplier 1
            mixer.opl_write(0x40 + op, 0x10);  // loud
            mixer.opl_write(0x60 + op, 0xF4);  // fast attack, slow decay
            mixer.opl_write(0x80 + op, 0x27);  // sustain level, release
            mixer.opl_write(0xE0 + op, 0x00);  // sine
        }
        mixer.opl_write(0xC0 + channel, 0x0E);  // feedback, FM
        const int frequency = 0x200 + 0x20 * channel;
        mixer.opl_write(0xA0 + channel, frequency & 0xFF);
        mixer.opl_write(0xB0 + channel, 0x20 | 4 << 2 | frequency >> 8);  // key on, block 4
    }
}

void release_nine_channels(vx::AudioMixer& mixer) {
    for (int channel = 0; channel < 9; ++channel) mixer.opl_write(0xB0 + channel, 4 << 2 | 0x02);  // key off
}

// One second of the stream; the sum of the magnitudes of its samples.
std::int64_t render_second(vx::AudioMixer& mixer) {
    std::vector<std::int16_t> out(block);
    std::int64_t level = 0;
    for (int done = 0; done < rate; done += block) {
        const int frames = std::min(block, rate - done);
        mixer.render(out.data(), frames);
        for (int i = 0; i < frames; ++i) level += std::abs(out[static_cast<std::size_t>(i)]);
    }
    return level;
}

void fm_mixer_nine_channels(benchmark::State& state) {
    vx::AudioMixer mixer(rate);
    sound_nine_channels(mixer);
    std::int64_t level = 0;
    for (auto _ : state) level += render_second(mixer);
    benchmark::DoNotOptimize(level);
    // A silent stream would mean the emulator had nothing to do.
    if (level == 0) state.SkipWithError("the nine channels made no sound");
}
BENCHMARK(fm_mixer_nine_channels)->Unit(benchmark::kMillisecond);

void fm_mixer_silent(benchmark::State& state) {
    vx::AudioMixer mixer(rate);
    sound_nine_channels(mixer);
    const std::int64_t sounding = render_second(mixer);
    release_nine_channels(mixer);
    for (int second = 0; second < 3; ++second) render_second(mixer);
    std::int64_t level = 0, seconds = 0;
    for (auto _ : state) {
        level += render_second(mixer);
        ++seconds;
    }
    // The emulator's faded channels leave a hum of under 20 steps,
    // far below a hundredth of the notes.
    if (level > seconds * sounding / 100) state.SkipWithError("the released notes still sound");
}
BENCHMARK(fm_mixer_silent)->Unit(benchmark::kMillisecond);

}  // namespace
