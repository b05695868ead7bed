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

std::array<std::uint32_t, 256> palette_argb(const std::array<Rgb6, 256>& palette) {
    // Every 6-bit component as 8 bits, worked out once.
    static const std::array<std::uint32_t, 64> eight_bit = [] {
        std::array<std::uint32_t, 64> table{};
        for (int c = 0; c < 64; ++c) table[static_cast<std::size_t>(c)] = component_8bit(c);
        return table;
    }();
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6& c = palette[i];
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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VX_PRESENT_SIMD 1

// The blue, green and red bytes of the colours, for the byte shuffles
// (the first 16) and the byte permutes (all 256, a 64-byte register's worth
// at a time) below.
struct ByteTables {
    alignas(64) std::uint8_t blue[256], green[256], red[256];
};

ByteTables byte_tables(const std::array<std::uint32_t, 256>& colours) {
    ByteTables tables;
    for (std::size_t i = 0; i < 256; ++i) {
        tables.blue[i] = static_cast<std::uint8_t>(colours[i]);
        tables.green[i] = static_cast<std::uint8_t>(colours[i] >> 8);
        tables.red[i] = static_cast<std::uint8_t>(colours[i] >> 16);
    }
    return tables;
}

// Sixteen pixels at a time while their indices are below 16 (every pixel of
// the 640 x 480 mode): each colour byte is one shuffle of a 16-byte table,
// then the bytes are interleaved into ARGB8888. A block with a higher index
// goes through the pair table. Returns the pixels done.
__attribute__((target("ssse3"))) int convert_row_ssse3(const std::uint8_t* source, std::uint32_t* out, int width,
                                                       const PixelPair* pairs, const ByteTables& tables) {
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.blue));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.green));
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.red));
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

// The order the 64 indices of a block are read in so that the byte
// interleave below, which works within 16-byte lanes, stores the pixels in
// order: lane L, byte j of the permuted block holds pixel
// 16 (j / 4) + 4 L + j % 4.
constexpr std::array<std::uint8_t, 64> interleave_order = [] {
    std::array<std::uint8_t, 64> order{};
    for (int lane = 0; lane < 4; ++lane)
        for (int j = 0; j < 16; ++j)
            order[16 * static_cast<std::size_t>(lane) + static_cast<std::size_t>(j)] =
                static_cast<std::uint8_t>(16 * (j / 4) + 4 * lane + j % 4);
    return order;
}();

// One colour byte of 64 indices: each half of the 256-byte table is one
// two-register permute, and the index's top bit picks between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i look_up_bytes(const __m512i table[4],
                                                                                    __m512i index, __mmask64 top) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], index, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], index, table[3]);
    return _mm512_mask_blend_epi8(top, low, high);
}

// The whole frame, sixty-four pixels of any indices at a time: every colour
// byte is looked up for the whole block at once, then the bytes are
// interleaved into ARGB8888. The tables stay in registers for the whole
// frame; pixels past a row's last whole block go one by one.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void convert_frame_avx512(
    const IndexedPicture& picture, std::uint32_t* out, int pitch_pixels, const std::array<std::uint32_t, 256>& colours,
    const ByteTables& tables) {
    __m512i blue[4], green[4], red[4];
    for (int q = 0; q < 4; ++q) {
        blue[q] = _mm512_load_si512(tables.blue + 64 * q);
        green[q] = _mm512_load_si512(tables.green + 64 * q);
        red[q] = _mm512_load_si512(tables.red + 64 * q);
    }
    const __m512i order = _mm512_loadu_si512(interleave_order.data());
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(0xFF));
    const std::uint8_t* source = picture.pixels;
    const int width = picture.width;
    for (int y = 0; y < picture.height; ++y, source += width) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch_pixels;
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            // The zero-masked permute with every lane kept: the plain one
            // starts from an undefined register, which GCC warns of.
            const __m512i index = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(source + x));
            const __mmask64 top = _mm512_movepi8_mask(index);
            const __m512i b = look_up_bytes(blue, index, top);
            const __m512i g = look_up_bytes(green, index, top);
            const __m512i r = look_up_bytes(red, index, top);
            // Memory order of a pixel: blue, green, red, alpha.
            const __m512i bg_low = _mm512_unpacklo_epi8(b, g), bg_high = _mm512_unpackhi_epi8(b, g);
            const __m512i ra_low = _mm512_unpacklo_epi8(r, alpha), ra_high = _mm512_unpackhi_epi8(r, alpha);
            _mm512_storeu_si512(row + x, _mm512_unpacklo_epi16(bg_low, ra_low));
            _mm512_storeu_si512(row + x + 16, _mm512_unpackhi_epi16(bg_low, ra_low));
            _mm512_storeu_si512(row + x + 32, _mm512_unpacklo_epi16(bg_high, ra_high));
            _mm512_storeu_si512(row + x + 48, _mm512_unpackhi_epi16(bg_high, ra_high));
        }
        for (; x < width; ++x) row[x] = colours[source[x]];
    }
}
#endif

}  // namespace

std::vector<PresentKernel> present_kernels() {
    // Asked once; the CPU model is set up first in case nothing did yet.
    static const std::vector<PresentKernel> kernels = [] {
        std::vector<PresentKernel> found{PresentKernel::pairs};
#ifdef VX_PRESENT_SIMD
        __builtin_cpu_init();
        if (__builtin_cpu_supports("ssse3")) found.push_back(PresentKernel::shuffles);
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vbmi"))
            found.push_back(PresentKernel::permutes);
#endif
        return found;
    }();
    return kernels;
}

void convert_frame(const IndexedPicture& picture, std::uint32_t* out, int pitch_pixels) {
    static const PresentKernel fastest = present_kernels().back();
    convert_frame(picture, out, pitch_pixels, fastest);
}

void convert_frame(const IndexedPicture& picture, std::uint32_t* out, int pitch_pixels,
                   [[maybe_unused]] PresentKernel kernel) {
    const std::array<std::uint32_t, 256> colours = palette_argb(*picture.palette);
    const std::uint8_t* source = picture.pixels;
    const int width = picture.width;
#ifdef VX_PRESENT_SIMD
    if (kernel == PresentKernel::permutes) {
        convert_frame_avx512(picture, out, pitch_pixels, colours, byte_tables(colours));
        return;
    }
#endif
    // One table for each thread that presents (in practice one).
    thread_local PairTable table;
    table.update(colours);
#ifdef VX_PRESENT_SIMD
    const ByteTables tables = byte_tables(colours);
#endif
    for (int y = 0; y < picture.height; ++y, source += width) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch_pixels;
        int x = 0;
#ifdef VX_PRESENT_SIMD
        if (kernel == PresentKernel::shuffles) x = convert_row_ssse3(source, row, width, table.pairs(), tables);
#endif
        const int even = width - x - (width - x) % 2;
        convert_pairs(source + x, row + x, even, table.pairs());
        if (x + even < width) row[width - 1] = colours[source[width - 1]];
    }
}

}  // namespace vx
