#pragma once
// Frame hashes: a short fingerprint of what a player sees at each frame
// boundary, so that two runs of a session can be compared line by line.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "surface.h"

namespace vx {

// FNV-1a, 64 bits (offset basis 0xcbf29ce484222325, prime 0x100000001b3),
// over the pixel indices row by row and then the 256 palette entries as
// red, green and blue bytes of 0..63.
std::uint64_t frame_hash(const Surface& surface);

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

}  // namespace vx
