#include "audio_mixer.h"

// AdPlug's Nuked OPL3, used directly so that the mixer can see when every
// operator has decayed; the library gives it C linkage.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>
#include <cmath>

#include "rounding.h"

namespace vx {

namespace {

// Frames the emulator renders at a time.
constexpr int block_frames = 512;
// One FM channel at full level reaches about a quarter of the stream's range,
// a digitised sample (-128..127) at full scale about a third, so a voice and
// a few FM channels add up without reaching the limit.
constexpr float fm_gain = 2.0f;
constexpr float voice_gain = 110.0f;
// The voice's filter cut-off, as a share of its own sample rate.
constexpr double filter_share = 0.45;
// Above this the sum is bent smoothly towards full scale rather than cut.
constexpr float limit_knee = 24576.0f;
constexpr float full_scale = 32767.0f;

constexpr double pi = 3.14159265358979323846;

float soft_limit(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude <= limit_knee) return x;
    const float room = full_scale - limit_knee;
    const float excess = magnitude - limit_knee;
    const float bent = limit_knee + room * excess / (excess + room);
    return x < 0 ? -bent : bent;
}

}  // namespace

AudioMixer::AudioMixer(int output_rate)
    : output_rate_(output_rate),
      fade_frames_(std::max(1, output_rate / 500)),
      opl_(std::make_unique<opl3_chip>()),
      opl_frames_(2 * block_frames) {
    OPL3_Reset(opl_.get(), static_cast<Bit32u>(output_rate));
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::opl_write(int reg, int value) {
    // Only the first register set: the emulated chip stays an OPL2.
    const std::lock_guard lock(mutex_);
    pending_writes_.emplace_back(reg & 0xFF, value & 0xFF);
}

void AudioMixer::play_samples(std::vector<std::uint8_t> samples, double rate) {
    Voice voice;
    if (rate > 0 && !samples.empty()) {
        voice.samples = std::move(samples);
        voice.step = static_cast<std::uint64_t>(round_clamped(rate / output_rate_ * 65536.0, 1, round_limit));
    }
    const std::lock_guard lock(mutex_);
    pending_command_ = voice.samples.empty() ? VoiceCommand::stop : VoiceCommand::play;
    pending_voice_ = std::move(voice);
}

void AudioMixer::stop_samples() {
    const std::lock_guard lock(mutex_);
    pending_command_ = VoiceCommand::stop;
    pending_voice_ = Voice{};
}

void AudioMixer::LowPass::tune(double cutoff, double rate) {
    // The usual biquad low-pass with a Q of 1/sqrt(2).
    const double w = 2 * pi * std::min(cutoff, 0.45 * rate) / rate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1 + alpha;
    b0 = static_cast<float>((1 - std::cos(w)) / 2 / a0);
    b1 = static_cast<float>((1 - std::cos(w)) / a0);
    b2 = b0;
    a1 = static_cast<float>(-2 * std::cos(w) / a0);
    a2 = static_cast<float>((1 - alpha) / a0);
}

float AudioMixer::LowPass::step(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

bool AudioMixer::LowPass::settled() const {
    constexpr float below_a_step = 1e-4f;
    return x1 == 0 && x2 == 0 && std::fabs(y1) < below_a_step && std::fabs(y2) < below_a_step;
}

bool AudioMixer::take_handed_over() {
    VoiceCommand command;
    Voice voice;
    {
        const std::lock_guard lock(mutex_);
        writes_.swap(pending_writes_);
        command = pending_command_;
        pending_command_ = VoiceCommand::none;
        voice = std::move(pending_voice_);
        pending_voice_ = Voice{};
    }
    const bool wrote = !writes_.empty();
    for (const auto& [reg, value] : writes_) apply_opl_write(reg, value);
    writes_.clear();

    if (command == VoiceCommand::none) return wrote;
    if (voice_.playing()) {
        fading_ = std::move(voice_);
        fade_left_ = fade_frames_;
    }
    voice_ = std::move(voice);
    if (command == VoiceCommand::play)
        voice_filter_.tune(filter_share * static_cast<double>(voice_.step) / 65536.0 * output_rate_, output_rate_);
    return true;
}

// Released operators only fade; one at full attenuation stays silent until
// its next key-on, which a register write brings.
bool AudioMixer::fm_silent() const {
    constexpr Bit16s full_attenuation = 0x1FF;
    return std::all_of(std::begin(opl_->slot), std::end(opl_->slot),
                       [](const opl3_slot& slot) { return slot.key == 0 && slot.eg_rout == full_attenuation; });
}

// An OPL2 plays every operator as a sine until bit 5 of register 0x01
// enables the wave-select registers 0xE0..0xF5, though it keeps what they
// are set to. The emulator is an OPL3's, which always honours them: it gets
// their values only while they are enabled, and sines otherwise.
void AudioMixer::apply_opl_write(int reg, int value) {
    if (reg >= wave_select_first && reg < wave_select_first + static_cast<int>(wave_select_.size())) {
        wave_select_[static_cast<std::size_t>(reg - wave_select_first)] = value;
        OPL3_WriteRegBuffered(opl_.get(), static_cast<Bit16u>(reg),
                              static_cast<Bit8u>(wave_select_enabled_ ? value : 0));
        return;
    }
    OPL3_WriteRegBuffered(opl_.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
    if (reg != 0x01 || ((value & 0x20) != 0) == wave_select_enabled_) return;
    wave_select_enabled_ = !wave_select_enabled_;
    for (std::size_t i = 0; i < wave_select_.size(); ++i)
        OPL3_WriteRegBuffered(opl_.get(), static_cast<Bit16u>(wave_select_first + static_cast<int>(i)),
                              static_cast<Bit8u>(wave_select_enabled_ ? wave_select_[i] : 0));
}

void AudioMixer::set_volume(int percent) {
    volume_.store(static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f, std::memory_order_relaxed);
}

void AudioMixer::render(std::int16_t* out, int frames) {
    const bool handed_over = take_handed_over();
    if (!handed_over && fm_silent_ && !voice_.playing() && fade_left_ == 0 && voice_filter_.settled()) {
        voice_filter_.settle();
        std::fill(out, out + frames, std::int16_t{0});
        return;
    }
    for (int done = 0; done < frames;) {
        const int n = std::min(block_frames, frames - done);
        mix(out + done, n);
        done += n;
    }
}

float AudioMixer::next_sample(Voice& voice) {
    const std::size_t index = voice.position >> 16;
    const float fraction = static_cast<float>(voice.position & 0xFFFF) / 65536.0f;
    const float a = voice.samples[index];
    const float b = index + 1 < voice.samples.size() ? voice.samples[index + 1] : 128.0f;
    voice.position += voice.step;
    return a + (b - a) * fraction - 128.0f;
}

void AudioMixer::mix(std::int16_t* out, int frames) {
    // The emulator renders stereo; an OPL2 has one output, taken from the left.
    OPL3_GenerateStream(opl_.get(), opl_frames_.data(), static_cast<Bit32u>(frames));
    emulated_frames_ += static_cast<std::uint64_t>(frames);
    fm_silent_ = fm_silent();
    const float volume = volume_.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        float voice = voice_.playing() ? next_sample(voice_) : 0.0f;
        if (fade_left_ > 0) {
            if (fading_.playing())
                voice += next_sample(fading_) * static_cast<float>(fade_left_) / static_cast<float>(fade_frames_);
            if (--fade_left_ == 0) fading_ = Voice{};
        }
        const float sum =
            opl_frames_[2 * static_cast<std::size_t>(i)] * fm_gain + voice_filter_.step(voice) * voice_gain;
        out[i] = static_cast<std::int16_t>(round_clamped(soft_limit(sum) * volume, -32768, 32767));
    }
}

}  // namespace vx
