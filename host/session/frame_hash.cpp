/*
 * Turns each boundary's picture into a line of count, program and hash, which FrameHashLog writes
 * and FrameHashCheck compares with the next line of an earlier log. Both build it with frame_line,
 * so the two formats cannot drift apart. The check reads one line per boundary and answers with an
 * empty text while they agree; its end() belongs after the last boundary, to find lines left over.
 */
#include "frame_hash.h"

#include <array>
#include <istream>
#include <ostream>

#include "control.h"
#include "recording_limits.h"

namespace vx {

namespace {

constexpr std::uint64_t fnv_prime = 0x100000001b3ull;

std::string frame_line(std::int64_t count, const std::string& program, const Surface& surface) {
    return std::to_string(count) + ' ' + program + ' ' + hash_text(frame_hash(surface));
}

// The next line of a frame-hash file without its line end, as a message
// quotes it (escaped); false at its end. A line longer than any frame-hash
// line is cut off there, so that it differs.
bool next_line(std::istream& in, std::string& line) {
    std::size_t ignored = 0;
    const LineRead read = read_limited_line(in, line, max_frame_hash_line_bytes, ignored);
    if (read == LineRead::end) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    line = printable_text(line);
    if (read == LineRead::too_long) {
        line += "...";
        // The rest of it is not read: the run stops at this line.
        in.setstate(std::ios::failbit);
    }
    return true;
}

}  // namespace

// Passing one call's result as the `hash` of the next gives the same value as a single call over
// both blocks joined.
std::uint64_t fnv1a_64(const void* bytes, std::size_t count, std::uint64_t hash) {
    const auto* byte = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= byte[i];
        hash *= fnv_prime;
    }
    return hash;
}

std::uint64_t frame_hash(const Surface& surface) {
    const std::size_t count = static_cast<std::size_t>(surface.width()) * static_cast<std::size_t>(surface.height());
    // Room for exactly 256 entries of three bytes; the loop below relies on the palette having no
    // more.
    std::array<std::uint8_t, 3 * 256> palette{};
    std::size_t i = 0;
    for (const Rgb6& entry : surface.palette()) {
        palette[i++] = entry.r;
        palette[i++] = entry.g;
        palette[i++] = entry.b;
    }
    // The inner call runs first, so the pixels are hashed before the palette. The other order
    // would change the hashes and no longer match files already written.
    return fnv1a_64(palette.data(), palette.size(), fnv1a_64(surface.pixels(), count));
}

std::string hash_text(std::uint64_t hash) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the right, lowest four bits first: 0x1f puts `f` at index 15 and `1` at 14, and
    // the rest become zeros, so the width is always 16.
    for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = digits[hash & 15];
    return text;
}

void FrameHashLog::boundary(const std::string& program, const Surface& surface) {
    out_ << frame_line(++count_, program, surface) << '\n' << std::flush;
}

std::string FrameHashCheck::boundary(const std::string& program, const Surface& surface) {
    // Counted before the comparison, so the messages name the boundary just drawn, starting from
    // 1.
    const std::string drawn = frame_line(++count_, program, surface);
    std::string expected;
    if (!next_line(expected_, expected))
        return "frames differ at boundary " + std::to_string(count_) +
               ": the check file ends before it (drawn: " + drawn + ")";
    if (expected == drawn) return {};
    return "frames differ at boundary " + std::to_string(count_) + " (" + program + "): the check file has \"" +
           expected + "\", the replay drew \"" + drawn + "\"";
}

std::string FrameHashCheck::end() {
    std::string expected;
    // Reads one line past those compared; finding none means both runs had the same length.
    if (!next_line(expected_, expected)) return {};
    return "frames differ after boundary " + std::to_string(count_) +
           ": the run ended there, the check file goes on with \"" + expected + "\"";
}

}  // namespace vx
