// Sound files: whatever a WAV file holds, a request plays what follows the
// 44-byte header, at most one block, and never stops the program.
#include <algorithm>
#include <sstream>

#include "digital_sound.h"
#include "fuzz_folder.h"
#include "host_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    fuzz::write_file("EXP.WAV", data, size);
    std::istringstream script;
    std::ostringstream out, err;
    HeadlessHost host(script, out, err);
    DigitalSound card(host);
    card.enabled = true;
    card.dma_channel = 1;
    card.play_sound_file("EXP.WAV", 11000);
    const std::size_t samples = size > 44 ? std::min<std::size_t>(size - 44, transfer_block) : 0;
    fuzz::require(host.last_samples().size() == samples);
    if (samples > 0) fuzz::require(std::equal(host.last_samples().begin(), host.last_samples().end(), data + 44));
    return 0;
}
