// VORANTEX.sfx: loading either reports a fault or gives 26 effects whose
// every write is a register and value of the chip.
#include <sstream>

#include "control.h"
#include "fm_effects.h"
#include "fuzz_folder.h"
#include "host_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file(fm_effects_file, data, size);
    std::istringstream script;
    std::ostringstream out, err;
    HeadlessHost host(script, out, err);
    FmEffects fm(host);
    try {
        fm.load_fm_effects();
    } catch (const FatalError&) {
        return 0;
    }
    for (int n = 0; n < fm_effect_count; ++n) fm.play_fm_effect(n);
    fuzz::require(host.opl_writes().size() == 15u * fm_effect_count);
    for (const auto& [reg, value] : host.opl_writes())
        fuzz::require(reg >= 0x20 && reg <= 0xF5 && value >= 0 && value <= 255);
    return 0;
}
