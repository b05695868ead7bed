// VX.CFG: read_settings either reports a fault or gives four finite values;
// the combat program's check passes exactly a detail the star tables hold.
#include <cmath>
#include <cstdlib>

#include "control.h"
#include "fuzz_folder.h"
#include "number_text.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file(settings_file, data, size);
    try {
        const Settings s = read_settings();
        for (const float v : {s.detail, s.sound, s.frame_pacing, s.joystick}) fuzz::require(std::isfinite(v));
        bool refused = false;
        try {
            check_star_detail(s);
        } catch (const FatalError&) {
            refused = true;
        }
        fuzz::require(refused == (s.detail > max_detail));
        // Written back, each value reads as its printed form (at most seven
        // significant digits) reads.
        write_settings(s);
        const Settings again = read_settings();
        const auto printed = [](float v) { return std::strtof(number_text(v).c_str(), nullptr); };
        fuzz::require(again.detail == printed(s.detail) && again.sound == printed(s.sound) &&
                      again.frame_pacing == printed(s.frame_pacing) && again.joystick == printed(s.joystick));
    } catch (const FatalError&) {}
    return 0;
}
