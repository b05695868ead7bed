#pragma once
// Frame hashes: a short fingerprint of what a player sees at each frame
// boundary, so that two runs of a session can be compared line by line.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "surface.h"

namespace vx {

// FNV-1a, 64 bits (offset basis 0xcbf29ce484222325, prime 0x100000001b3), of
// `count` bytes, going on from `hash`.
inline constexpr std::uint64_t fnv1a_64_basis = 0xcbf29ce484222325ull;
std::uint64_t fnv1a_64(const void* bytes, std::size_t count, std::uint64_t hash = fnv1a_64_basis);

// FNV-1a 64 over the pixel indices row by row and then the 256 palette
// entries as red, green and blue bytes of 0..63.
std::uint64_t frame_hash(const Surface& surface);

// A hash as 16 lower-case hex digits.
std::string hash_text(std::uint64_t hash);

// The frame-hash file: one line per frame boundary, "N PROGRAM HASH" with
// N counted from 1 and the hash as 16 lower-case hex digits.
class FrameHashLog {
public:
    explicit FrameHashLog(std::ostream& out) : out_(out) {}
    // A boundary has been reached with `surface` as the player sees it.
    void boundary(const std::string& program, const Surface& surface);

private:
    std::ostream& out_;
    std::int64_t count_ = 0;
};

// A run's frames compared with a frame-hash file, boundary by boundary.
class FrameHashCheck {
public:
    explicit FrameHashCheck(std::istream& expected) : expected_(expected) {}
    // Empty when the boundary's line is the file's next one; else what
    // differs, naming the boundary.
    std::string boundary(const std::string& program, const Surface& surface);
    // Empty when the file ends where the run ended; else what it holds more.
    std::string end();

private:
    std::istream& expected_;
    std::int64_t count_ = 0;
};

}  // namespace vx
