#include "digital_sound.h"

#include <algorithm>
#include <cctype>

#include "clock.h"
#include "platform.h"
#include "text_file.h"

namespace vx {

namespace {

// Header of a WAV file, skipped unread: the samples follow it.
constexpr std::size_t wav_header = 44;
// Rates from here on need a DSP of version 3 or later.
constexpr std::int32_t high_speed_rate = 23000;

// The value of the hexadecimal digits at the start of text (0 when none).
int hex_value(const std::string& text) {
    int value = 0;
    for (const char c : text) {
        const int u = std::toupper(static_cast<unsigned char>(c));
        if (u >= '0' && u <= '9') value = value * 16 + (u - '0');
        else if (u >= 'A' && u <= 'F') value = value * 16 + (u - 'A' + 10);
        else break;
    }
    return value;
}

bool ends_in_wav(const std::string& name) {
    if (name.size() < 3) return false;
    std::string tail = name.substr(name.size() - 3);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == "WAV";
}

}  // namespace

void DigitalSound::read_blaster_settings(const char* failure_message) {
    const std::string blaster = host_.blaster();
    if (blaster.empty()) {
        host_.surface().print_text(failure_message, true);
        wait_seconds_or_key(host_, 2);
        enabled = false;
        return;
    }
    for (std::size_t i = 0; i < blaster.size(); ++i) {
        if (blaster[i] == 'A') {
            base_port = hex_value(blaster.substr(i + 1, 3));
        } else if (blaster[i] == 'D') {
            const char digit = i + 1 < blaster.size() ? blaster[i + 1] : ' ';
            dma_channel = std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : 0;
        }
    }
    enabled = true;
}

int DigitalSound::time_constant(std::int32_t rate) {
    if (rate <= 0) return 0;
    return std::clamp(256 - static_cast<int>(1000000 / rate), 0, 255);
}

void DigitalSound::play_sound_file(const std::string& name, std::int32_t rate) {
    if (!enabled || name.empty()) return;
    const std::size_t size = file_length(name);
    if (size == 0) {
        // A missing or empty file is silence; an empty one is deleted, so a
        // failed request never leaves a file behind. In a folder that cannot
        // be written it stays, which is no reason to stop the program.
        platform::Failure ignored;
        if (file_exists(name)) platform::remove_file(name, ignored);
        return;
    }
    const std::size_t header = ends_in_wav(name) ? wav_header : 0;
    // Only the first block of sample data is heard.
    std::vector<std::uint8_t> samples = read_bytes(name, header, transfer_block);

    dsp_bytes.clear();
    write_dsp(0xD0);
    host_.stop_samples();
    // A file no longer than its header has no samples: the halt is all.
    if (samples.empty()) return;
    start_dma_transfer(std::move(samples), name, rate);
}

void DigitalSound::start_dma_transfer(std::vector<std::uint8_t> samples, const std::string& name, std::int32_t rate) {
    const std::size_t count = samples.size() - 1;
    if (dma_channel < 0 || dma_channel > 3) {
        host_.surface().print_text("Only DMA channels 0-3 are supported", true);
        wait_seconds_or_key(host_, 2);
        return;
    }
    if (rate >= high_speed_rate) {
        host_.surface().print_text("You need a sound card with a DSP v3.x+ to play at high speed.", true);
        return;
    }
    const int constant = time_constant(rate);
    write_dsp(0x40);
    write_dsp(static_cast<std::uint8_t>(constant));
    write_dsp(0x14);
    write_dsp(static_cast<std::uint8_t>(count & 0xFF));
    write_dsp(static_cast<std::uint8_t>((count >> 8) & 0xFF));
    host_.play_samples(name, rate, 1000000.0 / (256 - constant), std::move(samples));
}

}  // namespace vx
