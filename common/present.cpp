#include "present.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "png_writer.h"

namespace vx {

std::array<std::uint32_t, 256> palette_argb(const Surface& surface) {
    // Every 6-bit component as 8 bits, worked out once.
    static const std::array<std::uint32_t, 64> eight_bit = [] {
        std::array<std::uint32_t, 64> table{};
        for (int c = 0; c < 64; ++c) table[static_cast<std::size_t>(c)] = component_8bit(c);
        return table;
    }();
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6& c = surface.palette()[i];
        colours[i] = 0xFF000000u | eight_bit[c.r & 63u] << 16 | eight_bit[c.g & 63u] << 8 | eight_bit[c.b & 63u];
    }
    return colours;
}

namespace {

// Two neighbouring output pixels, in memory order.
struct PixelPair {
    std::uint32_t first, second;
};

// The colours of every pair of neighbouring indices, so that one lookup and
// one 8-byte store give two pixels: pairs[a | b << 8] is index a followed by
// index b. The table is kept from frame to frame and only the entries of
// palette colours that changed are rewritten.
class PairTable {
public:
    void update(const std::array<std::uint32_t, 256>& colours) {
        if (pairs_.empty()) {
            pairs_.resize(256 * 256);
            rebuild(colours);
            return;
        }
        int changed = 0;
        for (std::size_t i = 0; i < 256; ++i) changed += colours[i] != colours_[i];
        if (changed == 0) return;
        // Each changed colour rewrites a row and a column of the table; past
        // half the palette the whole table is cheaper.
        if (changed > 128) {
            rebuild(colours);
            return;
        }
        for (std::size_t i = 0; i < 256; ++i) {
            if (colours[i] == colours_[i]) continue;
            for (std::size_t j = 0; j < 256; ++j) {
                pairs_[i | j << 8].first = colours[i];
                pairs_[j | i << 8].second = colours[i];
            }
        }
        colours_ = colours;
    }

    const PixelPair* pairs() const { return pairs_.data(); }

private:
    void rebuild(const std::array<std::uint32_t, 256>& colours) {
        for (std::size_t b = 0; b < 256; ++b)
            for (std::size_t a = 0; a < 256; ++a) pairs_[a | b << 8] = {colours[a], colours[b]};
        colours_ = colours;
    }

    std::array<std::uint32_t, 256> colours_{};
    std::vector<PixelPair> pairs_;
};

// `count` (even) pixels through the pair table, eight indices read at a time.
void convert_pairs(const std::uint8_t* source, std::uint32_t* out, int count, const PixelPair* pairs) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= count; x += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, source + x, 8);
            for (int k = 0; k < 4; ++k) {
                std::memcpy(out + x + 2 * k, &pairs[eight & 0xFFFF], 8);
                eight >>= 16;
            }
        }
    }
    for (; x + 2 <= count; x += 2) std::memcpy(out + x, &pairs[source[x] | source[x + 1] << 8], 8);
}

// The blue, green and red bytes of the first 16 colours, for the byte
// shuffles below.
struct SixteenColours {
    alignas(16) std::uint8_t blue[16], green[16], red[16];
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VX_PRESENT_SSSE3 1

// Sixteen pixels at a time while their indices are below 16 (every pixel of
// the 640 x 480 mode): each colour byte is one shuffle of a 16-byte table,
// then the bytes are interleaved into ARGB8888. A block with a higher index
// goes through the pair table. Returns the pixels done.
__attribute__((target("ssse3"))) int convert_row_ssse3(const std::uint8_t* source, std::uint32_t* out, int width,
                                                        const PixelPair* pairs, const SixteenColours& sixteen) {
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen.blue));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen.green));
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen.red));
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i high_bits = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        auto* to = reinterpret_cast<__m128i*>(out + x);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(index, high_bits), zero)) != 0xFFFF) {
            // Four pixels a store: two pairs loaded into one register.
            for (int half = 0; half < 2; ++half) {
                std::uint64_t eight;
                std::memcpy(&eight, source + x + 8 * half, 8);
                for (int k = 0; k < 2; ++k, eight >>= 32) {
                    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&pairs[eight & 0xFFFF]));
                    const __m128d both = _mm_loadh_pd(_mm_castsi128_pd(first),
                                                      reinterpret_cast<const double*>(&pairs[(eight >> 16) & 0xFFFF]));
                    _mm_storeu_si128(to + 2 * half + k, _mm_castpd_si128(both));
                }
            }
            continue;
        }
        const __m128i b = _mm_shuffle_epi8(blue, index);
        const __m128i g = _mm_shuffle_epi8(green, index);
        const __m128i r = _mm_shuffle_epi8(red, index);
        // Memory order of a pixel: blue, green, red, alpha.
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i ra_low = _mm_unpacklo_epi8(r, alpha), ra_high = _mm_unpackhi_epi8(r, alpha);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
    return x;
}

bool has_ssse3() {
    // Asked once; the CPU model is set up first in case nothing did yet.
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return supported;
}
#endif

}  // namespace

void convert_frame(const Surface& surface, std::uint32_t* out, int pitch_pixels) {
    // One table for each thread that presents (in practice one).
    thread_local PairTable table;
    const std::array<std::uint32_t, 256> colours = palette_argb(surface);
    table.update(colours);
#ifdef VX_PRESENT_SSSE3
    SixteenColours sixteen;
    for (std::size_t i = 0; i < 16; ++i) {
        sixteen.blue[i] = static_cast<std::uint8_t>(colours[i]);
        sixteen.green[i] = static_cast<std::uint8_t>(colours[i] >> 8);
        sixteen.red[i] = static_cast<std::uint8_t>(colours[i] >> 16);
    }
    const bool shuffles = has_ssse3();
#endif
    const std::uint8_t* source = surface.pixels();
    const int width = surface.width();
    for (int y = 0; y < surface.height(); ++y, source += width) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch_pixels;
        int x = 0;
#ifdef VX_PRESENT_SSSE3
        if (shuffles) x = convert_row_ssse3(source, row, width, table.pairs(), sixteen);
#endif
        const int even = width - x - (width - x) % 2;
        convert_pairs(source + x, row + x, even, table.pairs());
        if (x + even < width) row[width - 1] = colours[source[width - 1]];
    }
}

}  // namespace vx
