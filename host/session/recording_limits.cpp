/*
 * Words sizes for messages and reads lines within a byte limit, straight from the stream buffer,
 * setting the stream's state bits itself.
 */
#include "recording_limits.h"

#include <istream>

namespace vx {

std::string size_text(std::size_t bytes) {
    constexpr std::size_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    // A unit is used only when it divides the size exactly: 64 << 20 gives "64 MiB", but 1536
    // gives "1536 bytes".
    if (bytes >= gib && bytes % gib == 0) return std::to_string(bytes / gib) + " GiB";
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

LineRead read_limited_line(std::istream& in, std::string& line, std::size_t most, std::size_t& consumed) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || !buffer) {
        in.setstate(std::ios::failbit);
        return LineRead::end;
    }
    for (;;) {
        int c = 0;
        try {
            c = buffer->sbumpc();
        } catch (...) {
            in.setstate(std::ios::badbit);
            return LineRead::end;
        }
        if (c == std::char_traits<char>::eof()) {
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return line.empty() ? LineRead::end : LineRead::line;
        }
        ++consumed;
        if (c == '\n') return LineRead::line;
        // Tested after the line end, so a line of exactly `most` bytes passes. The byte too many
        // is consumed and counted, but not kept.
        if (line.size() == most) return LineRead::too_long;
        line += static_cast<char>(c);
    }
}

}  // namespace vx
