#pragma once
// Sets a run of bytes to one value: the rows of lines and boxes on the
// surface and on its hi-res picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vx {

// The byte c in all eight bytes of a word.
constexpr std::uint64_t every_byte(std::uint8_t c) { return 0x0101010101010101ULL * c; }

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
        const std::uint64_t eight = every_byte(c);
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
        const std::uint64_t pattern = every_byte(c);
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

// Calls step(k, v) for the count values v = first + k * per, k = 0, 1, ...,
// four a turn: most loops of a line's rows or steps are a sum and a store or
// two, where the turn's own test would cost as much again. The values count
// the turns (per is never 0), so that k costs nothing where step ignores it.
template <class Step>
inline void each_step_of(long long first, long long per, long long count, Step step) {
    const long long end = first + count * per;
    long long k = 0;
    for (; k < count % 4; ++k, first += per) step(k, first);
    for (; first != end; k += 4, first += 4 * per) {
        step(k, first);
        step(k + 1, first + per);
        step(k + 2, first + 2 * per);
        step(k + 3, first + 3 * per);
    }
}

// Runs that are all one of two lengths, n and n + 1 (the runs of a line's
// steps): each is set by a store of one size at each end, overlapping, the
// largest power of two not above n, with no branch on its length.
// with_end_store_size calls f with that size, as a number known when
// compiling, or returns false for runs of 64 bytes and more.
template <class F>
bool with_end_store_size(long long shortest, F f) {
    if (shortest >= 64) return false;
    if (shortest >= 32) f(std::integral_constant<long long, 32>{});
    else if (shortest >= 16) f(std::integral_constant<long long, 16>{});
    else if (shortest >= 8) f(std::integral_constant<long long, 8>{});
    else if (shortest >= 4) f(std::integral_constant<long long, 4>{});
    else if (shortest >= 2) f(std::integral_constant<long long, 2>{});
    else f(std::integral_constant<long long, 1>{});
    return true;
}

// `size` bytes from p of `pattern` (one byte value in all eight).
template <long long size>
inline void store_pattern(std::uint8_t* p, std::uint64_t pattern, std::integral_constant<long long, size>) {
    if constexpr (size >= 8) {
        for (long long k = 0; k < size; k += 8) std::memcpy(p + k, &pattern, 8);
    } else if constexpr (size == 4) {
        const auto four = static_cast<std::uint32_t>(pattern);
        std::memcpy(p, &four, 4);
    } else if constexpr (size == 2) {
        const auto two = static_cast<std::uint16_t>(pattern);
        std::memcpy(p, &two, 2);
    } else {
        *p = static_cast<std::uint8_t>(pattern);
    }
}

}  // namespace vx
