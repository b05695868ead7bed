#pragma once
// Digitised sounds: 8-bit unsigned mono samples played in the background.
// The card's settings come from the BLASTER variable; the host's mixer stands
// in for the card, playing at the rate the DSP time constant gives.
#include <cstdint>
#include <string>
#include <vector>

#include "host.h"

namespace vx {

// The two texts a program may show when BLASTER gives no settings.
inline constexpr const char* audio_failed_message = "((((  ))))   Audio failed to initiate....";
inline constexpr const char* sound_disabled_message = "Sound environment failed to initialize, sound disabled....";

inline constexpr std::size_t transfer_block = 32000;

class DigitalSound {
public:
    explicit DigitalSound(Host& host) : host_(host) {}

    // Reads BLASTER: on none, prints failure_message with a line end on the
    // surface and waits 2 seconds or until a key; otherwise takes A (hex base
    // port, three characters) and D (DMA channel digit), upper case only,
    // later letters winning.
    void read_blaster_settings(const char* failure_message);
    // Starts a sound and returns at once; callers check the sound setting.
    void play_sound_file(const std::string& name, std::int32_t rate);
    // play_sound_file when the sound setting asks for digitised sound (sound = 2).
    void play_sound_file_if_full(float sound, const std::string& name, std::int32_t rate) {
        if (sound == 2) play_sound_file(name, rate);
    }

    // DSP time constant of a rate: 256 - 1000000 / rate (integer division),
    // kept to the byte the DSP takes: 0 for 3906 Hz and below, and for none.
    static int time_constant(std::int32_t rate);

    int base_port = 0;
    int dma_channel = 0;
    bool enabled = false;

    // The bytes the DSP was sent for the last sound started (for checks).
    std::vector<std::uint8_t> dsp_bytes;

private:
    void start_dma_transfer(std::vector<std::uint8_t> samples, const std::string& name, std::int32_t rate);
    void write_dsp(std::uint8_t byte) { dsp_bytes.push_back(byte); }

    Host& host_;
};

}  // namespace vx
