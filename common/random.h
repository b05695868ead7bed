#pragma once
#include <cstdint>

namespace vx {

// random_unit's generator: the 24-bit linear congruential sequence
// x' = (x * 0x43FD43FD + 0xC39EC3) mod 2^24, value x' / 2^24 in [0, 1).
// Every value is exact in single precision.
class Random {
public:
    explicit Random(std::uint32_t seed = 0x50000) : state_(seed & 0xFFFFFFu) {}
    float next() {
        state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        return static_cast<float>(state_) / 16777216.0f;
    }
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

}  // namespace vx
