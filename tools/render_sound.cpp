// Renders FM effects and digitised sounds through the game's own sound path
// (FmEffects and DigitalSound on a headless host, then the AudioMixer of the
// window host) into a 16-bit mono WAV file at 44100 Hz, for listening and
// measuring. Run it in a game folder: it reads VORANTEX.sfx and the WAVs there.
//
// usage: render_sound OUT.WAV COMMAND...
//   fm N            start FM effect N
//   wav NAME RATE   start a digitised sound at RATE Hz, as the programs ask
//   wait SECONDS    render that many seconds of sound
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "audio_mixer.h"
#include "control.h"
#include "digital_sound.h"
#include "fm_effects.h"
#include "host_headless.h"
#include "rounding.h"
#include "wav_writer.h"

namespace {

constexpr int output_rate = 44100;

int usage() {
    std::fprintf(stderr, "usage: render_sound OUT.WAV [fm N | wav NAME RATE | wait SECONDS]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::istringstream no_script;
    vx::HeadlessHost host(no_script, std::cout, std::cerr);
    vx::AudioMixer mixer(output_rate);
    vx::FmEffects fm(host);
    vx::DigitalSound card(host);
    bool effects_loaded = false;
    std::vector<std::int16_t> stream;
    std::size_t writes_forwarded = 0;

    try {
        card.read_blaster_settings(vx::audio_failed_message);
        for (int i = 2; i < argc; ++i) {
            const std::string command = argv[i];
            if (command == "fm" && i + 1 < argc) {
                if (!effects_loaded) fm.load_fm_effects();
                effects_loaded = true;
                fm.play_fm_effect(std::atoi(argv[++i]));
                const auto& writes = host.opl_writes();
                for (; writes_forwarded < writes.size(); ++writes_forwarded)
                    mixer.opl_write(writes[writes_forwarded].first, writes[writes_forwarded].second);
            } else if (command == "wav" && i + 2 < argc) {
                const std::string name = argv[++i];
                const std::size_t events = host.sound_events().size();
                card.play_sound_file(name, std::atoi(argv[++i]));
                if (host.sound_events().size() > events)
                    mixer.play_samples(host.last_samples(), host.last_playback_rate());
                else if (!host.samples_playing()) mixer.stop_samples();
            } else if (command == "wait" && i + 1 < argc) {
                const int frames = vx::round_clamped(std::atof(argv[++i]) * output_rate, 0, 600 * output_rate);
                const std::size_t start = stream.size();
                stream.resize(start + static_cast<std::size_t>(frames));
                mixer.render(stream.data() + start, frames);
            } else {
                return usage();
            }
        }
    } catch (const vx::FatalError& error) {
        std::fprintf(stderr, "render_sound: %s\n", error.what());
        return 1;
    } catch (const vx::SystemEnd&) {
        std::fprintf(stderr, "render_sound: no sound card settings (BLASTER is empty)\n");
        return 1;
    }

    std::vector<std::uint8_t> bytes;
    bytes.reserve(stream.size() * 2);
    for (const std::int16_t s : stream) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    if (!vx::write_wav(argv[1], output_rate, 16, bytes)) {
        std::fprintf(stderr, "render_sound: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
