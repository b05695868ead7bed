// Synthesises the four digitised sounds of the game: S.WAV (launch),
// AFT.WAV (afterburner), REV.WAV (throttle back) and EXP.WAV (explosion).
// Each is 8-bit unsigned mono at 11025 Hz behind a 44-byte header, with at
// most 32000 samples, the most the card plays of a sound.
//
// usage: make_sounds OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "rounding.h"
#include "wav_writer.h"

namespace {

constexpr int rate = 11025;
constexpr std::size_t max_samples = 32000;
constexpr double two_pi = 2 * std::numbers::pi;

// Repeatable white noise in -1..1, so every build makes the same files.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

// One-pole low-pass filter whose cut-off may change from sample to sample.
class LowPass {
public:
    double step(double x, double cutoff) {
        const double a = 1.0 - std::exp(-two_pi * cutoff / rate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    double y_ = 0;
};

// Two one-pole stages: a steeper slope for rumble.
class LowPass2 {
public:
    double step(double x, double cutoff) { return second_.step(first_.step(x, cutoff), cutoff); }

private:
    LowPass first_, second_;
};

// A sine whose frequency may change from sample to sample.
class Oscillator {
public:
    double step(double frequency) {
        phase_ += two_pi * frequency / rate;
        if (phase_ > two_pi) phase_ -= two_pi;
        return std::sin(phase_);
    }

private:
    double phase_ = 0;
};

double ramp(double t, double t0, double t1, double v0, double v1) {
    if (t <= t0) return v0;
    if (t >= t1) return v1;
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

// seconds of sound made by `sample(t)`, scaled to a peak of 0.9, faded in
// over 5 ms and out over 30 ms so it starts and ends at the silent value.
std::vector<double> render(double seconds, const std::function<double(double)>& sample) {
    const std::size_t n = std::min(max_samples, static_cast<std::size_t>(vx::round_even(seconds * rate)));
    std::vector<double> wave(n);
    for (std::size_t i = 0; i < n; ++i) wave[i] = sample(static_cast<double>(i) / rate);
    double peak = 1e-9;
    for (const double v : wave) peak = std::max(peak, std::fabs(v));
    const double fade_in = 0.005 * rate;
    const double fade_out = 0.030 * rate;
    for (std::size_t i = 0; i < n; ++i) {
        const double from_end = static_cast<double>(n - 1 - i);
        const double fade = std::min({1.0, static_cast<double>(i) / fade_in, from_end / fade_out});
        wave[i] = wave[i] / peak * 0.9 * fade;
    }
    return wave;
}

std::vector<std::uint8_t> to_bytes(const std::vector<double>& wave) {
    std::vector<std::uint8_t> bytes(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(vx::round_clamped(128.0 + 127.0 * wave[i], 0, 255));
    return bytes;
}

// Launch: the catapult's thump, then the engine's roar rising in pitch and
// brightness with a turbine whine above it, fading as the ship leaves.
std::vector<double> launch() {
    Noise noise(0x5EED0001);
    LowPass roar;
    LowPass2 body;
    Oscillator thump, whine;
    return render(2.6, [&](double t) {
        const double white = noise.next();
        const double knock = thump.step(ramp(t, 0, 0.15, 90, 45)) * std::exp(-t / 0.06) * 1.2;
        const double cutoff = ramp(t, 0.05, 2.0, 250, 2600);
        const double level = ramp(t, 0.0, 0.35, 0.0, 1.0) * ramp(t, 1.7, 2.6, 1.0, 0.0);
        const double jet = (roar.step(white, cutoff) * 1.6 + body.step(white, 120) * 3.0) * level;
        const double tone = whine.step(ramp(t, 0.1, 2.2, 380, 1500)) * 0.18 * level;
        return knock + jet + tone;
    });
}

// Afterburner: an ignition pop and a fluttering roar that swells and holds.
std::vector<double> afterburner() {
    Noise noise(0x5EED0002);
    Noise flutter_noise(0x5EED0003);
    LowPass roar, flutter;
    LowPass2 rumble;
    return render(1.6, [&](double t) {
        const double white = noise.next();
        const double pop = white * std::exp(-t / 0.02) * 0.8;
        const double wobble = 1.0 + 0.6 * flutter.step(flutter_noise.next(), 30) * 4.0;
        const double level = ramp(t, 0.0, 0.12, 0.3, 1.0) * ramp(t, 1.0, 1.6, 1.0, 0.0);
        const double body = roar.step(white, ramp(t, 0, 0.4, 900, 1900)) * 1.4 + rumble.step(white, 90) * 4.0;
        return pop + body * wobble * level;
    });
}

// Throttle back: the turbine winding down, its whine and hiss falling.
std::vector<double> throttle_back() {
    Noise noise(0x5EED0004);
    LowPass hiss;
    LowPass2 rumble;
    Oscillator whine, hum;
    return render(1.3, [&](double t) {
        const double white = noise.next();
        const double level = ramp(t, 0.0, 0.05, 0.0, 1.0) * std::exp(-t / 0.55);
        const double tone = whine.step(ramp(t, 0, 1.3, 1300, 260)) * 0.35 + hum.step(ramp(t, 0, 1.3, 160, 70)) * 0.25;
        const double air = hiss.step(white, ramp(t, 0, 1.2, 1600, 200)) * 1.2 + rumble.step(white, 100) * 2.0;
        return (tone + air) * level;
    });
}

// Explosion: a sharp crack, crackling debris, and a roar that darkens and
// dies away into a low rumble.
std::vector<double> explosion() {
    Noise noise(0x5EED0005);
    Noise sparks(0x5EED0006);
    LowPass blast;
    LowPass2 rumble;
    Oscillator boom;
    return render(2.7, [&](double t) {
        const double white = noise.next();
        const double crack = white * std::exp(-t / 0.025) * 1.3;
        const double cutoff = 150 + 2800 * std::exp(-t / 0.35);
        const double roar = blast.step(white, cutoff) * 1.8 * std::exp(-t / 0.7);
        const double low =
            (rumble.step(white, 80) * 5.0 + boom.step(ramp(t, 0, 1.0, 55, 32)) * 0.4) * std::exp(-t / 0.9);
        const double s = sparks.next();
        const double crackle = (t < 1.2 && s > 0.985) ? (s - 0.985) * 40.0 * std::exp(-t / 0.5) : 0.0;
        return crack + roar + low + crackle;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        std::vector<double> wave;
    } sounds[] = {
        {"S.WAV", launch()},
        {"AFT.WAV", afterburner()},
        {"REV.WAV", throttle_back()},
        {"EXP.WAV", explosion()},
    };
    for (const auto& sound : sounds) {
        const std::string path = folder + "/" + sound.name;
        if (!vx::write_wav(path, rate, 8, to_bytes(sound.wave))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
