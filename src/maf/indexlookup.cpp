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
#define TAMREL_PERMUTE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))
// Kept inline, so that the planes stay in registers across the picture.
#define TAMREL_PERMUTE_INLINE TAMREL_PERMUTE_TARGET inline __attribute__((always_inline))
#else
#define TAMREL_BYTE_PERMUTES 0
#endif

namespace {

#if TAMREL_BYTE_PERMUTES

bool ProcessorPermutesBytes() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("bmi2");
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

// A selector for each offset 0-63 of the pixels it picks: entry o picks
// pixels o, o + 1, ... where the selector picks 0, 1, ...
struct ShiftedSelectors {
    Selector at[64];
};

constexpr ShiftedSelectors Shifted(const Selector& s) {
    ShiftedSelectors shifted{};
    for (int o = 0; o < 64; ++o)
        for (int i = 0; i < 64; ++i) shifted.at[o].bytes[i] = static_cast<uint8_t>(s.bytes[i] + o);
    return shifted;
}

constexpr ShiftedSelectors kShiftedPairs = Shifted(kPairsLow);
// Sixteen 4-byte pixels from their first two bytes, as pairs 0-15 of the
// first register, and their third byte, byte o + j of the second (the
// fourth byte is left to a mask): entry o of the table.
constexpr ShiftedSelectors kShiftedTriples = [] {
    ShiftedSelectors shifted{};
    for (int o = 0; o < 64; ++o)
        for (int i = 0; i < 64; ++i)
            shifted.at[o].bytes[i] = static_cast<uint8_t>(i % 4 < 2 ? 2 * (i / 4) + i % 4 : 64 + ((o + i / 4) & 63));
    return shifted;
}();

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

inline __mmask16 Bits16(int count) { return static_cast<__mmask16>(count >= 16 ? 0xFFFF : (1u << count) - 1); }

// The first `count` bits set (count at least 1), all of them for the width
// or more.
inline uint64_t FirstBits64(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

// The bytes of up to 64 pixels from `v` to `out`: whole registers as they
// are, the last one under a mask.
TAMREL_PERMUTE_INLINE void StoreBytes(uint8_t* out, __m512i v, int bytes) {
    if (bytes >= 64)
        _mm512_storeu_si512(out, v);
    else
        _mm512_mask_storeu_epi8(out, FirstBits64(bytes), v);
}

// A looker turns 64 indices into their entries' byte planes (LookUp), then
// writes the pixels of a stretch of them (WriteShort, WriteAt); or looks up
// one run and writes it (Direct).
//
// 2-byte pixels: the low two bytes of each entry.
struct Looker16 {
    static constexpr int kBytes = 2;
    struct Looked {
        __m512i b0, b1;
    };
    Plane byte0, byte1;
    __m512i pairs_low, pairs_high;

    TAMREL_PERMUTE_INLINE explicit Looker16(const uint32_t* t)
        : byte0(SplitPlane<0>(t)), byte1(SplitPlane<1>(t)), pairs_low(Load(kPairsLow)), pairs_high(Load(kPairsHigh)) {}

    TAMREL_PERMUTE_INLINE Looked LookUp(__m512i at) const {
        const __mmask64 upper = _mm512_movepi8_mask(at);
        return {Look(byte0, at, upper), Look(byte1, at, upper)};
    }

    // Pixels `offset` to `offset + n - 1` of the 64 looked up (n at least 1).
    static constexpr bool kWritesAnywhere = true;
    TAMREL_PERMUTE_INLINE void WriteAt(uint8_t* out, const Looked& l, int offset, int n) const {
        StoreBytes(out, _mm512_permutex2var_epi8(l.b0, Load(kShiftedPairs.at[offset]), l.b1), 2 * n);
        if (n > 32)
            StoreBytes(out + 64, _mm512_permutex2var_epi8(l.b0, Load(kShiftedPairs.at[offset + 32]), l.b1), 2 * n - 64);
    }

    // A run of n (up to 64) indices looked up and written on its own.
    TAMREL_PERMUTE_INLINE void Direct(uint8_t* out, const uint8_t* indices, int n) const {
        const __m512i at = _mm512_maskz_loadu_epi8(FirstBits64(n), indices);
        const __mmask64 upper = _mm512_movepi8_mask(at);
        const __m512i b0 = Look(byte0, at, upper), b1 = Look(byte1, at, upper);
        const __m512i first = _mm512_permutex2var_epi8(b0, pairs_low, b1);
        if (n < 16) {
            _mm512_mask_storeu_epi16(out, static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(n))), first);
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

    // Pixels `offset` to `offset + n - 1` for n up to kShortRun, in one
    // store.
    static constexpr int kShortRun = 32;
    TAMREL_PERMUTE_INLINE void WriteShort(uint8_t* out, const Looked& l, int offset, int n) const {
        _mm512_mask_storeu_epi16(out, static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(n))),
                                 _mm512_permutex2var_epi8(l.b0, Load(kShiftedPairs.at[offset]), l.b1));
    }
};

// Byte j of the 64-byte piece k of 3-byte pixels: pixel (64k + j) / 3, its
// byte (64k + j) % 3. The first two bytes of each pixel come from planes 0
// and 1 (selectors 0-63 and 64-127), the third from plane 2 over them.
template <int kPiece>
constexpr Selector kTriplesLow = MakeSelector([](int j) {
    const int at = 64 * kPiece + j;
    return (at % 3 == 1 ? 64 : 0) + at / 3;
});
template <int kPiece>
constexpr Selector kTriplesThird = MakeSelector([](int j) { return (64 * kPiece + j) / 3; });
template <int kPiece>
constexpr uint64_t kThirdBytes = [] {
    uint64_t bits = 0;
    for (int j = 0; j < 64; ++j)
        if ((64 * kPiece + j) % 3 == 2) bits |= uint64_t{1} << j;
    return bits;
}();

// 3-byte pixels: the low three bytes of each entry.
struct Looker24 {
    static constexpr int kBytes = 3;
    struct Looked {
        __m512i b0, b1, b2;
    };
    Plane byte0, byte1, byte2;
    __m512i low[3], third[3];

    TAMREL_PERMUTE_INLINE explicit Looker24(const uint32_t* t)
        : byte0(SplitPlane<0>(t)), byte1(SplitPlane<1>(t)), byte2(SplitPlane<2>(t)),
          low{Load(kTriplesLow<0>), Load(kTriplesLow<1>), Load(kTriplesLow<2>)},
          third{Load(kTriplesThird<0>), Load(kTriplesThird<1>), Load(kTriplesThird<2>)} {}

    TAMREL_PERMUTE_INLINE Looked LookUp(__m512i at) const {
        const __mmask64 upper = _mm512_movepi8_mask(at);
        return {Look(byte0, at, upper), Look(byte1, at, upper), Look(byte2, at, upper)};
    }

    // A run of n (up to 64) indices looked up and written on its own.
    TAMREL_PERMUTE_INLINE void Direct(uint8_t* out, const uint8_t* indices, int n) const {
        Write(out, LookUp(_mm512_maskz_loadu_epi8(FirstBits64(n), indices)), n);
    }

    // Writes from the start of the 64 looked up only (Write), and short
    // runs from anywhere in them (WriteShort).
    static constexpr bool kWritesAnywhere = false;
    static constexpr int kShortRun = 21;
    TAMREL_PERMUTE_INLINE void WriteShort(uint8_t* out, const Looked& l, int offset, int n) const {
        const __m512i by = _mm512_set1_epi8(static_cast<char>(offset));
        const __m512i two = _mm512_permutex2var_epi8(l.b0, _mm512_add_epi8(low[0], by), l.b1);
        _mm512_mask_storeu_epi8(out, _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(3 * n)),
                                _mm512_mask_permutexvar_epi8(two, kThirdBytes<0>, _mm512_add_epi8(third[0], by), l.b2));
    }

    TAMREL_PERMUTE_INLINE void Write(uint8_t* out, const Looked& l, int n) const {
        static constexpr uint64_t kThird[3] = {kThirdBytes<0>, kThirdBytes<1>, kThirdBytes<2>};
        const int bytes = 3 * n;
        for (int k = 0; k < 3 && 64 * k < bytes; ++k) {
            const __m512i two = _mm512_permutex2var_epi8(l.b0, low[k], l.b1);
            StoreBytes(out + 64 * k, _mm512_mask_permutexvar_epi8(two, kThird[k], third[k], l.b2), bytes - 64 * k);
        }
    }
};

// 4-byte pixels: the planes' bytes are interleaved first into pairs, then
// the pairs into pixels. Screen colours leave the top byte 0; a table whose
// top bytes are all 0 is looked up in three planes (kTopByte false).
template <bool kTopByte>
struct Looker32 {
    static constexpr int kBytes = 4;
    struct Looked {
        __m512i b0, b1, b2, b3;
    };
    Plane byte0, byte1, byte2, byte3;
    __m512i pairs_low, pairs_high, quads_low, quads_high;

    TAMREL_PERMUTE_INLINE explicit Looker32(const uint32_t* t)
        : byte0(SplitPlane<0>(t)), byte1(SplitPlane<1>(t)), byte2(SplitPlane<2>(t)),
          byte3(kTopByte ? SplitPlane<3>(t) : Plane{}), pairs_low(Load(kPairsLow)), pairs_high(Load(kPairsHigh)),
          quads_low(Load(kQuadsLow)), quads_high(Load(kQuadsHigh)) {}

    TAMREL_PERMUTE_INLINE Looked LookUp(__m512i at) const {
        const __mmask64 upper = _mm512_movepi8_mask(at);
        return {Look(byte0, at, upper), Look(byte1, at, upper), Look(byte2, at, upper),
                kTopByte ? Look(byte3, at, upper) : _mm512_setzero_si512()};
    }

    // Bytes 2 and 3 of each pixel, for the pixels `pairs` selects.
    TAMREL_PERMUTE_INLINE __m512i UpperPairs(const Looked& l, __m512i pairs) const {
        if (kTopByte) return _mm512_permutex2var_epi8(l.b2, pairs, l.b3);
        // Only the first register's bytes, the other one's places zero.
        return _mm512_maskz_permutexvar_epi8(0x5555555555555555ull, pairs, l.b2);
    }

    // Sixteen pixels at a time from 32 pixels' pairs.
    TAMREL_PERMUTE_INLINE void WriteHalf(uint8_t* out, const Looked& l, __m512i pairs, int n) const {
        const __m512i low01 = _mm512_permutex2var_epi8(l.b0, pairs, l.b1), low23 = UpperPairs(l, pairs);
        StoreBytes(out, _mm512_permutex2var_epi8(low01, quads_low, low23), 4 * n);
        if (n > 16) StoreBytes(out + 64, _mm512_permutex2var_epi8(low01, quads_high, low23), 4 * n - 64);
    }

    // A run of n (up to 64) indices looked up and written on its own.
    TAMREL_PERMUTE_INLINE void Direct(uint8_t* out, const uint8_t* indices, int n) const {
        const __m512i at = _mm512_maskz_loadu_epi8(FirstBits64(n), indices);
        const __mmask64 upper = _mm512_movepi8_mask(at);
        const __m512i b0 = Look(byte0, at, upper), b1 = Look(byte1, at, upper), b2 = Look(byte2, at, upper);
        const __m512i b3 = kTopByte ? Look(byte3, at, upper) : _mm512_setzero_si512();
        const __m512i low01 = _mm512_permutex2var_epi8(b0, pairs_low, b1);
        const __m512i low23 = UpperPairs(Looked{b0, b1, b2, b3}, pairs_low);
        _mm512_mask_storeu_epi32(out, Bits16(n), _mm512_permutex2var_epi8(low01, quads_low, low23));
        if (n <= 16) return;
        _mm512_mask_storeu_epi32(out + 64, Bits16(n - 16), _mm512_permutex2var_epi8(low01, quads_high, low23));
        if (n <= 32) return;
        const __m512i high01 = _mm512_permutex2var_epi8(b0, pairs_high, b1);
        const __m512i high23 = UpperPairs(Looked{b0, b1, b2, b3}, pairs_high);
        _mm512_mask_storeu_epi32(out + 128, Bits16(n - 32), _mm512_permutex2var_epi8(high01, quads_low, high23));
        if (n <= 48) return;
        _mm512_mask_storeu_epi32(out + 192, Bits16(n - 48), _mm512_permutex2var_epi8(high01, quads_high, high23));
    }

    // Pixels `offset` to `offset + n - 1` for n up to kShortRun, in one
    // store.
    static constexpr int kShortRun = 16;
    TAMREL_PERMUTE_INLINE void WriteShort(uint8_t* out, const Looked& l, int offset, int n) const {
        const __m512i pairs = Load(kShiftedPairs.at[offset]);
        const __m512i low01 = _mm512_permutex2var_epi8(l.b0, pairs, l.b1);
        __m512i pixels;
        if (kTopByte) {
            pixels = _mm512_permutex2var_epi8(low01, quads_low, UpperPairs(l, pairs));
        } else {
            // The top byte of every pixel 0.
            pixels = _mm512_maskz_permutex2var_epi8(0x7777777777777777ull, low01, Load(kShiftedTriples.at[offset]), l.b2);
        }
        _mm512_mask_storeu_epi32(out, static_cast<__mmask16>(_bzhi_u32(~0u, static_cast<unsigned>(n))), pixels);
    }

    // Pixels `offset` to `offset + n - 1` of the 64 looked up (n at least 1).
    static constexpr bool kWritesAnywhere = true;
    TAMREL_PERMUTE_INLINE void WriteAt(uint8_t* out, const Looked& l, int offset, int n) const {
        WriteHalf(out, l, Load(kShiftedPairs.at[offset]), std::min(n, 32));
        if (n > 32) WriteHalf(out + 128, l, Load(kShiftedPairs.at[offset + 32]), n - 32);
    }
};

TAMREL_PERMUTE_INLINE bool AnyTopByte(const uint32_t* table) {
    __m512i all = _mm512_loadu_si512(table);
    for (int m = 1; m < 16; ++m) all = _mm512_or_si512(all, _mm512_loadu_si512(table + 16 * m));
    return _mm512_test_epi32_mask(all, _mm512_set1_epi32(static_cast<int>(0xFF000000u))) != 0;
}

// Looks up the 64 bytes of the image's data at `at` (without reading at or
// past `stop`).
template <typename Looker>
TAMREL_PERMUTE_INLINE typename Looker::Looked LookUpChunk(const Looker& look, const uint8_t* at, const uint8_t* stop) {
    const auto readable = static_cast<unsigned>(std::min<ptrdiff_t>(64, stop - at));
    return look.LookUp(_mm512_maskz_loadu_epi8(_bzhi_u64(~uint64_t{0}, readable), at));
}

// The looker by value or by reference, whichever keeps more of it in
// registers. Without kClipped every column of the image is drawn.
//
// The 64 bytes of the image's data last looked up (a chunk), counts and
// all, serve every run they hold: a row of short runs costs one look-up,
// not one a run. A short run past the chunk starts a new one; a long run
// past it is looked up on its own, and the chunk stays for what follows.
template <bool kClipped, typename Looker>
TAMREL_PERMUTE_INLINE void LookUpRows(Looker look, const int8_t* p, const int8_t* data_end, int rows,
                                      uint8_t* const* lines, int x, int first, int end) {
    using L = std::decay_t<Looker>;
    constexpr int kBytes = L::kBytes;
    const uint8_t* const stop = reinterpret_cast<const uint8_t*>(data_end);
    const uint8_t* chunk = reinterpret_cast<const uint8_t*>(p);
    typename L::Looked looked = LookUpChunk(look, chunk, stop);
    for (int row = 0; row < rows; ++row) {
        uint8_t* const line = lines[row] + static_cast<ptrdiff_t>(x) * kBytes;
        int column = 0;
        for (int8_t count = *p++; count != 0; count = *p++) {
            if (count < 0) {
                column -= count;
                continue;
            }
            const uint8_t* at = reinterpret_cast<const uint8_t*>(p);
            // Long runs first, as plainly as they can be: most pictures
            // have mainly those.
            if (!kClipped && count > L::kShortRun && count <= 64) {
                look.Direct(line + column * kBytes, at, count);
                column += count;
                p += count;
                continue;
            }
            const int run_column = column;
            column += count;
            p += count;
            int from = 0, n = count;
            if (kClipped) {
                from = std::max(0, first - run_column);
                n = std::min<int>(count, end - run_column) - from;
                if (n <= 0) continue;
                at += from;
            }
            uint8_t* const out = line + (run_column + from) * kBytes;
            const ptrdiff_t offset = at - chunk;
            if (offset + n <= 64) {
                if (n <= L::kShortRun) {
                    look.WriteShort(out, looked, static_cast<int>(offset), n);
                    continue;
                }
                if constexpr (L::kWritesAnywhere) {
                    look.WriteAt(out, looked, static_cast<int>(offset), n);
                    continue;
                }
            }
            if (n > L::kShortRun) {
                for (int i = 0; i < n; i += 64) look.Direct(out + i * kBytes, at + i, std::min(64, n - i));
                continue;
            }
            chunk = at;
            looked = LookUpChunk(look, chunk, stop);
            look.WriteShort(out, looked, 0, n);
        }
    }
}

// Most pictures lie wholly inside the clip: their runs need no column tests.
template <typename Looker>
TAMREL_PERMUTE_INLINE void LookUpSpan(Looker look, const int8_t* p, const int8_t* data_end, int rows,
                                      uint8_t* const* lines, int x, int first, int end, int width) {
    if (first > 0 || end < width)
        LookUpRows<true, Looker>(look, p, data_end, rows, lines, x, first, end);
    else
        LookUpRows<false, Looker>(look, p, data_end, rows, lines, x, first, end);
}

TAMREL_PERMUTE_TARGET void LookUpRows16(const uint32_t* table, const int8_t* p, const int8_t* data_end, int rows,
                                        uint8_t* const* lines, int x, int first, int end, int width) {
    LookUpSpan(Looker16(table), p, data_end, rows, lines, x, first, end, width);
}

TAMREL_PERMUTE_TARGET void LookUpRows24(const uint32_t* table, const int8_t* p, const int8_t* data_end, int rows,
                                        uint8_t* const* lines, int x, int first, int end, int width) {
    LookUpSpan<const Looker24&>(Looker24(table), p, data_end, rows, lines, x, first, end, width);
}

TAMREL_PERMUTE_TARGET void LookUpRows32(const uint32_t* table, const int8_t* p, const int8_t* data_end, int rows,
                                        uint8_t* const* lines, int x, int first, int end, int width) {
    if (AnyTopByte(table))
        LookUpSpan<const Looker32<true>&>(Looker32<true>(table), p, data_end, rows, lines, x, first, end, width);
    else
        LookUpSpan<const Looker32<false>&>(Looker32<false>(table), p, data_end, rows, lines, x, first, end, width);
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

void LookUpRleRows(const uint32_t* table, int bytes_per_pixel, const int8_t* data, const int8_t* data_end,
                   int rows, uint8_t* const* lines, int x, int first, int end, int width) {
#if TAMREL_BYTE_PERMUTES
    if (bytes_per_pixel == 2)
        LookUpRows16(table, data, data_end, rows, lines, x, first, end, width);
    else if (bytes_per_pixel == 3)
        LookUpRows24(table, data, data_end, rows, lines, x, first, end, width);
    else if (bytes_per_pixel == 4)
        LookUpRows32(table, data, data_end, rows, lines, x, first, end, width);
#else
    (void)table, (void)bytes_per_pixel, (void)data, (void)data_end, (void)rows, (void)lines, (void)x, (void)first,
        (void)end, (void)width;
#endif
}
