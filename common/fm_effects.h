#pragma once
// FM sound effects: 26 voice definitions from "VORANTEX.sfx", each written
// whole into one of the OPL2's nine melodic channels.
#include <array>
#include <string>
#include <string_view>

#include "host.h"

namespace vx {

inline constexpr const char* fm_effects_file = "VORANTEX.sfx";
inline constexpr int fm_effect_count = 26;

class FmEffects {
public:
    explicit FmEffects(Host& host) : host_(host) {}

    // Builds the nine channel register lists and reads the first 26 lines of
    // the effect file. A missing file or fewer than 26 lines is fatal.
    void load_fm_effects();
    // Writes effect n's 15 registers to its channel, in list order. Callers
    // check the sound setting first.
    void play_fm_effect(int n);
    // play_fm_effect when the sound setting asks for FM effects (sound > 0).
    void play_fm_effect_if_on(float sound, int n) {
        if (sound > 0) play_fm_effect(n);
    }

    // The value of one four-character field: hexadecimal after "&H"/"&h",
    // decimal otherwise, leading blanks ignored.
    static int decode_field(std::string_view field);
    // Register of position k (1..15) in channel c's list.
    int channel_register(int channel, int position) const;

private:
    Host& host_;
    std::array<std::string, 9> channel_lists_;
    std::array<std::string, fm_effect_count> effect_lines_;
};

}  // namespace vx
