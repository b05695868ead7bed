// FM sound: one second of the window host's audio stream (44100 Hz, in the
// device's blocks of 1024 frames) with all nine channels of the emulated
// OPL2 sounding a held note.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio_mixer.h"

namespace {

constexpr int rate = 44100;
constexpr int block = 1024;

// A held organ-like note on each channel: both operators loud, sustained,
// keyed on at a different pitch per channel.
void sound_nine_channels(vx::AudioMixer& mixer) {
    mixer.opl_write(0x01, 0x20);  // waveform select on
    const int operator_offsets[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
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

void fm_mixer_nine_channels(benchmark::State& state) {
    vx::AudioMixer mixer(rate);
    sound_nine_channels(mixer);
    std::vector<std::int16_t> out(block);
    std::int64_t level = 0;
    for (auto _ : state) {
        for (int done = 0; done < rate; done += block) {
            const int frames = std::min(block, rate - done);
            mixer.render(out.data(), frames);
            level += std::abs(out[static_cast<std::size_t>(frames / 2)]);
        }
        benchmark::DoNotOptimize(level);
    }
    // A silent stream would mean the emulator had nothing to do.
    if (level == 0) state.SkipWithError("the nine channels made no sound");
}
BENCHMARK(fm_mixer_nine_channels)->Unit(benchmark::kMillisecond);

}  // namespace
