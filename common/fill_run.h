#pragma once
// Sets a run of bytes to one value: the rows of lines and boxes on the
// surface and on its hi-res picture.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

// Sets `count` bytes from p to c on each of `rows` rows `pitch` bytes
// apart. The runs of lines and the rows of small boxes are mostly short,
// where a call of memset costs more than the stores: up to 64 bytes are
// stores of a size that fits, the last overlapping the others, chosen once
// for all the rows.
inline void fill_rows(std::uint8_t* p, std::ptrdiff_t pitch, long long rows, std::uint8_t c, std::size_t count) {
    if (count > 64) {
        for (long long r = 0; r < rows; ++r, p += pitch) std::memset(p, c, count);
        return;
    }
    if (count > 32) {
        struct Sixteen {
            std::uint64_t low, high;
        };
        const std::uint64_t eight = 0x0101010101010101ULL * c;
        const Sixteen pattern{eight, eight};
        for (long long r = 0; r < rows; ++r, p += pitch) {
            std::memcpy(p, &pattern, 16);
            std::memcpy(p + 16, &pattern, 16);
            std::memcpy(p + count - 32, &pattern, 16);
            std::memcpy(p + count - 16, &pattern, 16);
        }
        return;
    }
    auto store = [&](auto unit) {
        using Unit = decltype(unit);
        const Unit every_byte_1 = static_cast<Unit>(static_cast<Unit>(~Unit{0}) / 0xFF);  // 0x0101...
        const Unit pattern = static_cast<Unit>(every_byte_1 * c);
        for (long long r = 0; r < rows; ++r, p += pitch) {
            std::memcpy(p, &pattern, sizeof(Unit));
            std::memcpy(p + count - sizeof(Unit), &pattern, sizeof(Unit));
        }
    };
    if (count > 16) {
        const std::uint64_t pattern = 0x0101010101010101ULL * c;
        for (long long r = 0; r < rows; ++r, p += pitch) {
            std::memcpy(p, &pattern, 8);
            std::memcpy(p + 8, &pattern, 8);
            std::memcpy(p + count - 16, &pattern, 8);
            std::memcpy(p + count - 8, &pattern, 8);
        }
    } else if (count >= 8) store(std::uint64_t{});
    else if (count >= 4) store(std::uint32_t{});
    else if (count >= 2) store(std::uint16_t{});
    else if (count == 1)
        for (long long r = 0; r < rows; ++r, p += pitch) *p = c;
}

inline void fill_run(std::uint8_t* p, std::uint8_t c, std::size_t count) { fill_rows(p, 0, 1, c, count); }

}  // namespace vx
