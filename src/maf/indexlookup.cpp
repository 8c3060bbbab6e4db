#include "maf/indexlookup.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "maf/runkernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#if !defined(__clang__)
// GCC 12's intrinsics for the lower half of a register warn about the
// undefined upper half they start from.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#define TAMREL_BYTE_PERMUTES 1
#define TAMREL_PERMUTE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// Kept inline, so that the planes stay in registers across the picture.
#define TAMREL_PERMUTE_INLINE TAMREL_PERMUTE_TARGET inline __attribute__((always_inline))
#else
#define TAMREL_BYTE_PERMUTES 0
#endif

namespace {

#if TAMREL_BYTE_PERMUTES

bool ProcessorPermutesBytes() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}

// Byte selectors for a permute of two registers: 0-63 pick from the first,
// 64-127 from the second.
struct Selector {
    alignas(64) uint8_t bytes[64];
};

template <typename Pick>
constexpr Selector MakeSelector(Pick pick) {
    Selector s{};
    for (int i = 0; i < 64; ++i) s.bytes[i] = static_cast<uint8_t>(pick(i));
    return s;
}

// Byte k of 32 entries held 16 to a register in two registers; the low half
// of a plane register's share (entries 0-31 of its 64) or the high half
// (entries 32-63).
template <int kByte>
constexpr Selector kPlaneLow = MakeSelector([](int i) { return i < 32 ? (i / 16) * 64 + 4 * (i % 16) + kByte : 0; });
template <int kByte>
constexpr Selector kPlaneHigh =
    MakeSelector([](int i) { return i >= 32 ? ((i - 32) / 16) * 64 + 4 * (i % 16) + kByte : 0; });
// Pixel j's two bytes, from the first register and the second, for pixels
// 0-31 of the run (adding s to every selector gives pixels s to s + 31),
// and for pixels 32-63.
constexpr Selector kPairsLow = MakeSelector([](int i) { return (i % 2) * 64 + i / 2; });
constexpr Selector kPairsHigh = MakeSelector([](int i) { return (i % 2) * 64 + 32 + i / 2; });
// Pixel m's four bytes as its pair from the first register of pairs and its
// pair from the second, for pixels 0-15 and 16-31 of those registers.
constexpr Selector kQuadsLow = MakeSelector([](int i) { return (i % 4 / 2) * 64 + 2 * (i / 4) + i % 2; });
constexpr Selector kQuadsHigh = MakeSelector([](int i) { return (i % 4 / 2) * 64 + 32 + 2 * (i / 4) + i % 2; });

TAMREL_PERMUTE_INLINE __m512i Load(const Selector& s) { return _mm512_load_si512(s.bytes); }

// One byte of all 256 entries in four registers; an index's low seven bits
// pick a byte of the lower or the upper pair, its top bit the pair.
struct Plane {
    __m512i quarter[4];
};

// Byte kByte of the table's entries 64q to 64q + 63, read straight from
// the table (a copy of it in registers would go through the stack).
template <int kByte>
TAMREL_PERMUTE_INLINE __m512i SplitQuarter(const uint32_t* table, int q, __m512i low, __m512i high) {
    const uint32_t* at = table + 64 * q;
    const __m512i first = _mm512_permutex2var_epi8(_mm512_loadu_si512(at), low, _mm512_loadu_si512(at + 16));
    const __m512i second = _mm512_permutex2var_epi8(_mm512_loadu_si512(at + 32), high, _mm512_loadu_si512(at + 48));
    return _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, first, second);
}

template <int kByte>
TAMREL_PERMUTE_INLINE Plane SplitPlane(const uint32_t* table) {
    const __m512i low = Load(kPlaneLow<kByte>), high = Load(kPlaneHigh<kByte>);
    return {{SplitQuarter<kByte>(table, 0, low, high), SplitQuarter<kByte>(table, 1, low, high),
             SplitQuarter<kByte>(table, 2, low, high), SplitQuarter<kByte>(table, 3, low, high)}};
}

TAMREL_PERMUTE_INLINE __m512i Look(const Plane& p, __m512i indices, __mmask64 upper_half) {
    const __m512i low = _mm512_permutex2var_epi8(p.quarter[0], indices, p.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(p.quarter[2], indices, p.quarter[3]);
    return _mm512_mask_blend_epi8(upper_half, low, high);
}

// The first `count` bits set (count at least 1), all of them for the width
// or more.
inline uint64_t FirstBits64(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }
inline uint32_t FirstBits32(int count) { return count >= 32 ? ~uint32_t{0} : (uint32_t{1} << count) - 1; }
inline uint16_t FirstBits16(int count) {
    return count >= 16 ? uint16_t{0xFFFF} : static_cast<uint16_t>((1u << count) - 1);
}

// Looks up runs of up to 64 indices into 2-byte pixels.
struct Looker16 {
    static constexpr int kBytes = 2;
    Plane byte0, byte1;
    __m512i pairs_low;

    TAMREL_PERMUTE_INLINE explicit Looker16(const uint32_t* t)
        : byte0(SplitPlane<0>(t)), byte1(SplitPlane<1>(t)), pairs_low(Load(kPairsLow)) {}

    TAMREL_PERMUTE_INLINE void operator()(uint8_t* out, const uint8_t* indices, int n) const {
        const __m512i at = _mm512_maskz_loadu_epi8(FirstBits64(n), indices);
        const __mmask64 upper = _mm512_movepi8_mask(at);
        const __m512i b0 = Look(byte0, at, upper), b1 = Look(byte1, at, upper);
        const __m512i first = _mm512_permutex2var_epi8(b0, pairs_low, b1);
        if (n < 16) {
            _mm512_mask_storeu_epi16(out, FirstBits32(n), first);
            return;
        }
        // Masked stores are slow: the run is written as its first 16 or 32
        // pixels and its last as many, which may overlap; the last come from
        // pairs made from where they start.
        const int last = n >= 32 ? n - 32 : n - 16;
        const __m512i from_last = _mm512_add_epi8(pairs_low, _mm512_set1_epi8(static_cast<char>(last)));
        const __m512i last_pixels = _mm512_permutex2var_epi8(b0, from_last, b1);
        if (n < 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_castsi512_si256(first));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * last), _mm512_castsi512_si256(last_pixels));
            return;
        }
        _mm512_storeu_si512(out, first);
        _mm512_storeu_si512(out + 2 * last, last_pixels);
    }
};

// Looks up runs of up to 64 indices into 4-byte pixels: the planes' bytes
// are interleaved first into pairs, then the pairs into pixels. Screen
// colours leave the top byte 0; a table whose top bytes are all 0 is looked
// up in three planes (kTopByte false).
template <bool kTopByte>
struct Looker32 {
    static constexpr int kBytes = 4;
    Plane byte0, byte1, byte2, byte3;
    __m512i pairs_low, pairs_high, quads_low, quads_high;

    TAMREL_PERMUTE_INLINE explicit Looker32(const uint32_t* t)
        : byte0(SplitPlane<0>(t)), byte1(SplitPlane<1>(t)), byte2(SplitPlane<2>(t)),
          byte3(kTopByte ? SplitPlane<3>(t) : Plane{}), pairs_low(Load(kPairsLow)), pairs_high(Load(kPairsHigh)),
          quads_low(Load(kQuadsLow)), quads_high(Load(kQuadsHigh)) {}

    // Bytes 2 and 3 of each pixel, for the pixels `pairs` selects.
    TAMREL_PERMUTE_INLINE __m512i UpperPairs(__m512i b2, __m512i b3, __m512i pairs) const {
        if (kTopByte) return _mm512_permutex2var_epi8(b2, pairs, b3);
        // Only the first register's bytes, the other one's places zero.
        return _mm512_maskz_permutexvar_epi8(0x5555555555555555ull, pairs, b2);
    }

    TAMREL_PERMUTE_INLINE void operator()(uint8_t* out, const uint8_t* indices, int n) const {
        const __m512i at = _mm512_maskz_loadu_epi8(FirstBits64(n), indices);
        const __mmask64 upper = _mm512_movepi8_mask(at);
        const __m512i b0 = Look(byte0, at, upper), b1 = Look(byte1, at, upper), b2 = Look(byte2, at, upper);
        const __m512i b3 = kTopByte ? Look(byte3, at, upper) : _mm512_setzero_si512();
        const __m512i low01 = _mm512_permutex2var_epi8(b0, pairs_low, b1);
        const __m512i low23 = UpperPairs(b2, b3, pairs_low);
        _mm512_mask_storeu_epi32(out, FirstBits16(n), _mm512_permutex2var_epi8(low01, quads_low, low23));
        if (n <= 16) return;
        _mm512_mask_storeu_epi32(out + 64, FirstBits16(n - 16), _mm512_permutex2var_epi8(low01, quads_high, low23));
        if (n <= 32) return;
        const __m512i high01 = _mm512_permutex2var_epi8(b0, pairs_high, b1);
        const __m512i high23 = UpperPairs(b2, b3, pairs_high);
        _mm512_mask_storeu_epi32(out + 128, FirstBits16(n - 32), _mm512_permutex2var_epi8(high01, quads_low, high23));
        if (n <= 48) return;
        _mm512_mask_storeu_epi32(out + 192, FirstBits16(n - 48), _mm512_permutex2var_epi8(high01, quads_high, high23));
    }
};

TAMREL_PERMUTE_INLINE bool AnyTopByte(const uint32_t* table) {
    __m512i all = _mm512_loadu_si512(table);
    for (int m = 1; m < 16; ++m) all = _mm512_or_si512(all, _mm512_loadu_si512(table + 16 * m));
    return _mm512_test_epi32_mask(all, _mm512_set1_epi32(static_cast<int>(0xFF000000u))) != 0;
}

// The looker by value or by reference, whichever keeps more of it in
// registers. Without kClipped every column of the image is drawn.
template <bool kClipped, typename Looker>
TAMREL_PERMUTE_INLINE void LookUpRows(Looker look, const int8_t* p, int rows, uint8_t* const* lines, int x,
                                      int first, int end) {
    constexpr int kBytes = std::decay_t<Looker>::kBytes;
    for (int row = 0; row < rows; ++row) {
        uint8_t* const line = lines[row] + static_cast<ptrdiff_t>(x) * kBytes;
        int column = 0;
        for (int8_t count = *p++; count != 0; count = *p++) {
            if (count < 0) {
                column -= count;
                continue;
            }
            const uint8_t* indices = reinterpret_cast<const uint8_t*>(p);
            if (!kClipped && count <= 64) {
                look(line + column * kBytes, indices, count);
            } else {
                const int from = kClipped ? std::max(0, first - column) : 0;
                const int to = kClipped ? std::min<int>(count, end - column) : count;
                for (int i = from; i < to; i += 64)
                    look(line + (column + i) * kBytes, indices + i, std::min(64, to - i));
            }
            column += count;
            p += count;
        }
    }
}

// Most pictures lie wholly inside the clip: their runs need no column tests.
template <typename Looker>
TAMREL_PERMUTE_INLINE void LookUpSpan(Looker look, const int8_t* p, int rows, uint8_t* const* lines, int x,
                                      int first, int end, int width) {
    if (first > 0 || end < width)
        LookUpRows<true, Looker>(look, p, rows, lines, x, first, end);
    else
        LookUpRows<false, Looker>(look, p, rows, lines, x, first, end);
}

TAMREL_PERMUTE_TARGET void LookUpRows16(const uint32_t* table, const int8_t* p, int rows, uint8_t* const* lines,
                                        int x, int first, int end, int width) {
    LookUpSpan(Looker16(table), p, rows, lines, x, first, end, width);
}

TAMREL_PERMUTE_TARGET void LookUpRows32(const uint32_t* table, const int8_t* p, int rows, uint8_t* const* lines,
                                        int x, int first, int end, int width) {
    if (AnyTopByte(table))
        LookUpSpan<const Looker32<true>&>(Looker32<true>(table), p, rows, lines, x, first, end, width);
    else
        LookUpSpan<const Looker32<false>&>(Looker32<false>(table), p, rows, lines, x, first, end, width);
}

#endif

}  // namespace

bool IndexLookupAvailable() {
#if TAMREL_BYTE_PERMUTES
    return runkernels::use_vectors && ProcessorPermutesBytes();
#else
    return false;
#endif
}

void LookUpRleRows(const uint32_t* table, int bytes_per_pixel, const int8_t* data, int rows,
                   uint8_t* const* lines, int x, int first, int end, int width) {
#if TAMREL_BYTE_PERMUTES
    if (bytes_per_pixel == 2)
        LookUpRows16(table, data, rows, lines, x, first, end, width);
    else if (bytes_per_pixel == 4)
        LookUpRows32(table, data, rows, lines, x, first, end, width);
#else
    (void)table, (void)bytes_per_pixel, (void)data, (void)rows, (void)lines, (void)x, (void)first, (void)end,
        (void)width;
#endif
}
