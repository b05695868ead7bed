#include "frame_hash.h"

#include <cstdio>
#include <ostream>

namespace vx {

namespace {

constexpr std::uint64_t fnv_offset_basis = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnv_prime = 0x100000001b3ull;

void mix(std::uint64_t& hash, std::uint8_t byte) {
    hash ^= byte;
    hash *= fnv_prime;
}

}  // namespace

std::uint64_t frame_hash(const Surface& surface) {
    std::uint64_t hash = fnv_offset_basis;
    const std::uint8_t* pixel = surface.pixels();
    const std::size_t count = static_cast<std::size_t>(surface.width()) * static_cast<std::size_t>(surface.height());
    for (std::size_t i = 0; i < count; ++i) mix(hash, pixel[i]);
    for (const Rgb6& entry : surface.palette()) {
        mix(hash, entry.r);
        mix(hash, entry.g);
        mix(hash, entry.b);
    }
    return hash;
}

void FrameHashLog::boundary(const std::string& program, const Surface& surface) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(frame_hash(surface)));
    out_ << ++count_ << ' ' << program << ' ' << hex << '\n' << std::flush;
}

}  // namespace vx
