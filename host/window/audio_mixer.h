#pragma once
// The sound of the window host: an emulated OPL2 (the FM effects) and one
// digitised voice, mixed into one mono stream of 16-bit samples.
//
// Two threads meet here. The game thread hands over register writes and
// sounds (opl_write, play_samples, stop_samples); the audio thread calls
// render, which takes what was handed over and applies it in order.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The OPL emulation's own name of its chip.
struct _opl3_chip;  // NOLINT(bugprone-reserved-identifier)

namespace vx {

class AudioMixer {
public:
    explicit AudioMixer(int output_rate);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // --- game thread
    // One write to the OPL2's register `reg` (0x00..0xFF).
    void opl_write(int reg, int value);
    // 8-bit unsigned mono samples played at `rate` Hz, cutting off the voice
    // still playing.
    void play_samples(std::vector<std::uint8_t> samples, double rate);
    void stop_samples();
    // The whole mix at `percent` (0..100) of its level from now on; 100, the
    // start, leaves every sample as it is.
    void set_volume(int percent);

    // --- audio thread
    // The next `frames` samples of the stream. While nothing sounds (every
    // FM operator released and decayed, no voice) it is silence, written
    // without running the emulator.
    void render(std::int16_t* out, int frames);
    // Frames the emulator has rendered (for checks).
    std::uint64_t emulated_frames() const { return emulated_frames_; }

private:
    // A digitised sound being played. Position and step are in 1/65536 of a
    // sample, so the read position is always a whole sample and a fraction.
    struct Voice {
        std::vector<std::uint8_t> samples;
        std::uint64_t position = 0;
        std::uint64_t step = 0;
        bool playing() const { return (position >> 16) < samples.size(); }
    };
    enum class VoiceCommand { none, play, stop };

    // Second-order low-pass of the voice: removes the images of the sample
    // rate that interpolation leaves above half of it, as the card's output
    // filter did.
    struct LowPass {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        void tune(double cutoff, double rate);
        float step(float x);
        // Fed silence so long that its output no longer reaches a step of
        // the stream; `settle` then clears the rest.
        bool settled() const;
        void settle() { x1 = x2 = y1 = y2 = 0; }
    };

    // Takes what the game thread handed over; whether there was anything.
    bool take_handed_over();
    // Whether every operator of the chip is released and fully decayed.
    bool fm_silent() const;
    void apply_opl_write(int reg, int value);
    void mix(std::int16_t* out, int frames);
    // The voice's next sample around 0 (-128..127), interpolated.
    static float next_sample(Voice& voice);

    const int output_rate_;
    const int fade_frames_;

    // Handed over by the game thread, guarded by mutex_.
    std::mutex mutex_;
    std::vector<std::pair<int, int>> pending_writes_;
    VoiceCommand pending_command_ = VoiceCommand::none;
    Voice pending_voice_;

    // The factor of the whole mix, set by the game thread.
    std::atomic<float> volume_{1.0f};

    // The audio thread's own.
    std::unique_ptr<_opl3_chip> opl_;
    bool fm_silent_ = true;
    std::uint64_t emulated_frames_ = 0;
    // Register writes taken over, applied in order at the start of a render.
    std::vector<std::pair<int, int>> writes_;
    std::vector<short> opl_frames_;
    // The wave-select registers as last written, and whether register 0x01
    // enables them.
    static constexpr int wave_select_first = 0xE0;
    std::array<int, 0xF6 - wave_select_first> wave_select_{};
    bool wave_select_enabled_ = false;
    Voice voice_;
    // The voice cut off last, faded out over fade_frames_ so the cut does
    // not click.
    Voice fading_;
    int fade_left_ = 0;
    LowPass voice_filter_;
};

}  // namespace vx
