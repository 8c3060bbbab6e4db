// Per-run pixel loops of the run drawers: a run lit by a light as the
// multiply blender of the depth lights it, a run blended over the target at
// one opacity as the library's translucency blender blends it, and both in
// one pass. Each depth has a plain loop and, where the processor has SSE2,
// a vector loop that gives the same bits; the plain loop also finishes what
// is left of a run after the last whole vector.
//
// The library's translucency blend works on packed channels with unsigned
// wrap-around; channel by channel it comes to
//   out = (x * n + y * (N - n)) >> s
// with N = 32, s = 5 at 15 and 16 bits (n = opacity ? (opacity + 1) / 8 : 0)
// and N = 256, s = 8 at 24 and 32 bits (n = opacity ? opacity + 1 : 0). At
// 24 and 32 bits the red channel also takes the carry of the green channel
// of the pixel underneath, which the library adds unmasked:
//   red = (xr * n + yr * (256 - n) + yg) >> 8.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TAMREL_RUN_VECTORS 1
#else
#define TAMREL_RUN_VECTORS 0
#endif

// Wide loops: 64 bytes at a time with AVX-512, for processors that have it,
// chosen when a picture is drawn (WideRunsAvailable).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAMREL_WIDE_RUNS 1
#define TAMREL_WIDE_TARGET __attribute__((target("avx512f,avx512bw,bmi2")))
#define TAMREL_WIDE_INLINE TAMREL_WIDE_TARGET inline __attribute__((always_inline))
#else
#define TAMREL_WIDE_RUNS 0
#endif

namespace runkernels {

// Whether the vector loops run (tests switch them off to check the plain
// loops against the same results).
extern bool use_vectors;

// 15 bits (red at bit 10, 5-bit green) and 16 bits (red at bit 11, 6-bit
// green); blue at bit 0.
template <int kRedShift, int kGreenBits>
struct Packed16 {
    static constexpr int kBytes = 2;
    static constexpr int kVectorPixels = 8;
    static constexpr uint32_t kGreenMask = (1u << kGreenBits) - 1;

    struct Lit {
        uint32_t r, g, b;
    };
    struct Blend {
        uint32_t n;
    };
    static Lit MakeLit(uint32_t light) { return {(light >> kRedShift) & 31, (light >> 5) & kGreenMask, light & 31}; }
    static Blend MakeBlend(int opacity) { return {opacity ? static_cast<uint32_t>(opacity + 1) / 8 : 0}; }

    static uint32_t Load(const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void Store(uint8_t* p, uint32_t v) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    }
    static uint32_t Light(const Lit& l, uint32_t p) {
        const uint32_t r = (p >> kRedShift) & 31, g = (p >> 5) & kGreenMask, b = p & 31;
        return (((r * l.r) >> 5) << kRedShift) | (((g * l.g) >> kGreenBits) << 5) | ((b * l.b) >> 5);
    }
    static uint32_t Mix(const Blend& t, uint32_t x, uint32_t y) {
        const uint32_t n = t.n, m = 32 - t.n;
        auto field = [&](int shift, uint32_t mask) {
            return ((((x >> shift) & mask) * n + ((y >> shift) & mask) * m) >> 5) << shift;
        };
        return field(kRedShift, 31) | field(5, kGreenMask) | field(0, 31);
    }
#if TAMREL_RUN_VECTORS
    static __m128i Light(const Lit& l, __m128i p) {
        const __m128i five = _mm_set1_epi16(31);
        const __m128i r = _mm_and_si128(_mm_srli_epi16(p, kRedShift), five);
        const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(static_cast<short>(kGreenMask)));
        const __m128i b = _mm_and_si128(p, five);
        const __m128i lr = _mm_srli_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(static_cast<short>(l.r))), 5);
        const __m128i lg = _mm_srli_epi16(_mm_mullo_epi16(g, _mm_set1_epi16(static_cast<short>(l.g))), kGreenBits);
        const __m128i lb = _mm_srli_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(l.b))), 5);
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(lr, kRedShift), _mm_slli_epi16(lg, 5)), lb);
    }
    static __m128i MixField(__m128i x, __m128i y, __m128i n, __m128i m, int shift, __m128i mask) {
        const __m128i xs = _mm_and_si128(_mm_srli_epi16(x, shift), mask);
        const __m128i ys = _mm_and_si128(_mm_srli_epi16(y, shift), mask);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(xs, n), _mm_mullo_epi16(ys, m));
        return _mm_slli_epi16(_mm_srli_epi16(sum, 5), shift);
    }
    static __m128i Mix(const Blend& t, __m128i x, __m128i y) {
        const __m128i n = _mm_set1_epi16(static_cast<short>(t.n)), m = _mm_set1_epi16(static_cast<short>(32 - t.n));
        const __m128i five = _mm_set1_epi16(31);
        return _mm_or_si128(
            _mm_or_si128(MixField(x, y, n, m, kRedShift, five),
                         MixField(x, y, n, m, 5, _mm_set1_epi16(static_cast<short>(kGreenMask)))),
            MixField(x, y, n, m, 0, five));
    }
#endif
#if TAMREL_WIDE_RUNS
    static constexpr int kWidePixels = 32;
    static TAMREL_WIDE_INLINE __m512i Light(const Lit& l, __m512i p) {
        const __m512i five = _mm512_set1_epi16(31);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi16(p, kRedShift), five);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi16(p, 5), _mm512_set1_epi16(static_cast<short>(kGreenMask)));
        const __m512i b = _mm512_and_si512(p, five);
        const __m512i lr = _mm512_srli_epi16(_mm512_mullo_epi16(r, _mm512_set1_epi16(static_cast<short>(l.r))), 5);
        const __m512i lg =
            _mm512_srli_epi16(_mm512_mullo_epi16(g, _mm512_set1_epi16(static_cast<short>(l.g))), kGreenBits);
        const __m512i lb = _mm512_srli_epi16(_mm512_mullo_epi16(b, _mm512_set1_epi16(static_cast<short>(l.b))), 5);
        return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(lr, kRedShift), _mm512_slli_epi16(lg, 5)), lb);
    }
    static TAMREL_WIDE_INLINE __m512i MixField(__m512i x, __m512i y, __m512i n, __m512i m, int shift, __m512i mask) {
        const __m512i xs = _mm512_and_si512(_mm512_srli_epi16(x, shift), mask);
        const __m512i ys = _mm512_and_si512(_mm512_srli_epi16(y, shift), mask);
        const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(xs, n), _mm512_mullo_epi16(ys, m));
        return _mm512_slli_epi16(_mm512_srli_epi16(sum, 5), shift);
    }
    static TAMREL_WIDE_INLINE __m512i Mix(const Blend& t, __m512i x, __m512i y) {
        const __m512i n = _mm512_set1_epi16(static_cast<short>(t.n));
        const __m512i m = _mm512_set1_epi16(static_cast<short>(32 - t.n));
        const __m512i five = _mm512_set1_epi16(31);
        return _mm512_or_si512(
            _mm512_or_si512(MixField(x, y, n, m, kRedShift, five),
                            MixField(x, y, n, m, 5, _mm512_set1_epi16(static_cast<short>(kGreenMask)))),
            MixField(x, y, n, m, 0, five));
    }
#endif
};

// 24 and 32 bits: blue in the lowest byte, then green and red.
template <int kBytesPerPixel>
struct Bytes8 {
    static constexpr int kBytes = kBytesPerPixel;
    static constexpr int kVectorPixels = kBytesPerPixel == 4 ? 4 : 0;

    struct Lit {
        uint32_t r, g, b;
    };
    struct Blend {
        uint32_t n;
    };
    static Lit MakeLit(uint32_t light) { return {(light >> 16) & 255, (light >> 8) & 255, light & 255}; }
    static Blend MakeBlend(int opacity) { return {opacity ? static_cast<uint32_t>(opacity + 1) : 0}; }

    static uint32_t Load(const uint8_t* p) {
        if (kBytesPerPixel == 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    }
    static void Store(uint8_t* p, uint32_t v) {
        if (kBytesPerPixel == 4) {
            std::memcpy(p, &v, 4);
            return;
        }
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    }
    static uint32_t Light(const Lit& l, uint32_t p) {
        return ((((p >> 16) & 255) * l.r >> 8) << 16) | ((((p >> 8) & 255) * l.g >> 8) << 8) | ((p & 255) * l.b >> 8);
    }
    static uint32_t Mix(const Blend& t, uint32_t x, uint32_t y) {
        const uint32_t n = t.n, m = 256 - t.n;
        const uint32_t yg = (y >> 8) & 255;
        const uint32_t b = ((x & 255) * n + (y & 255) * m) >> 8;
        const uint32_t g = (((x >> 8) & 255) * n + yg * m) >> 8;
        const uint32_t r = (((x >> 16) & 255) * n + ((y >> 16) & 255) * m + yg) >> 8;
        return (r << 16) | (g << 8) | b;
    }
#if TAMREL_RUN_VECTORS
    // Four pixels as eight 16-bit channels each half: blue, green, red, alpha.
    static __m128i Light(const Lit& l, __m128i p) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i light = _mm_set_epi16(0, static_cast<short>(l.r), static_cast<short>(l.g),
                                            static_cast<short>(l.b), 0, static_cast<short>(l.r),
                                            static_cast<short>(l.g), static_cast<short>(l.b));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), light), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), light), 8);
        return _mm_packus_epi16(lo, hi);
    }
    static __m128i MixHalf(__m128i x, __m128i y, __m128i n, __m128i m) {
        // The green channel of y, moved up to the red channel's place.
        const __m128i red_only = _mm_set_epi16(0, -1, 0, 0, 0, -1, 0, 0);
        const __m128i carry = _mm_and_si128(_mm_slli_epi64(y, 16), red_only);
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, n), _mm_mullo_epi16(y, m)), carry);
        return _mm_srli_epi16(sum, 8);
    }
    static __m128i Mix(const Blend& t, __m128i x, __m128i y) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i n = _mm_set1_epi16(static_cast<short>(t.n)), m = _mm_set1_epi16(static_cast<short>(256 - t.n));
        const __m128i lo = MixHalf(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), n, m);
        const __m128i hi = MixHalf(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), n, m);
        return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    }
#endif
#if TAMREL_WIDE_RUNS
    // The same on sixteen pixels: each 128-bit lane unpacks and packs as above.
    static constexpr int kWidePixels = kBytesPerPixel == 4 ? 16 : 0;
    static TAMREL_WIDE_INLINE __m512i Light(const Lit& l, __m512i p) {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i light = _mm512_set1_epi64(static_cast<long long>(l.b | (l.g << 16) | (uint64_t{l.r} << 32)));
        const __m512i lo = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(p, zero), light), 8);
        const __m512i hi = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(p, zero), light), 8);
        return _mm512_packus_epi16(lo, hi);
    }
    static TAMREL_WIDE_INLINE __m512i MixHalf(__m512i x, __m512i y, __m512i n, __m512i m) {
        const __m512i red_only = _mm512_set1_epi64(0x0000FFFF00000000ll);
        const __m512i carry = _mm512_and_si512(_mm512_slli_epi64(y, 16), red_only);
        const __m512i sum =
            _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(x, n), _mm512_mullo_epi16(y, m)), carry);
        return _mm512_srli_epi16(sum, 8);
    }
    static TAMREL_WIDE_INLINE __m512i Mix(const Blend& t, __m512i x, __m512i y) {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i n = _mm512_set1_epi16(static_cast<short>(t.n));
        const __m512i m = _mm512_set1_epi16(static_cast<short>(256 - t.n));
        const __m512i lo = MixHalf(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(y, zero), n, m);
        const __m512i hi = MixHalf(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(y, zero), n, m);
        return _mm512_and_si512(_mm512_packus_epi16(lo, hi), _mm512_set1_epi32(0x00FFFFFF));
    }
#endif
};

using Format15 = Packed16<10, 5>;
using Format16 = Packed16<11, 6>;
using Format24 = Bytes8<3>;
using Format32 = Bytes8<4>;

#if TAMREL_RUN_VECTORS
inline __m128i LoadVector(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreVector(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

// One pass over a run: op.Plain(from pixel, to pixel) and, with vectors,
// op.Vector(from vector, to vector) give the new target pixels. The last
// vector of a run overlaps the one before it and is worked out from the
// target as it was before the pass; a run shorter than a vector goes through
// a vector-sized copy.
template <typename F, typename Op>
void ForRun(uint8_t* to, const uint8_t* from, int count, const Op& op) {
    constexpr int kB = F::kBytes;
#if TAMREL_RUN_VECTORS
    if constexpr (F::kVectorPixels > 0) {
        constexpr int kV = F::kVectorPixels;
        if (use_vectors && count >= kV) {
            const int last = count - kV;
            const __m128i last_from = LoadVector(from + last * kB), last_to = LoadVector(to + last * kB);
            int i = 0;
            for (; i + kV <= count; i += kV)
                StoreVector(to + i * kB, op.Vector(LoadVector(from + i * kB), LoadVector(to + i * kB)));
            if (i < count) StoreVector(to + last * kB, op.Vector(last_from, last_to));
            return;
        }
        if (use_vectors && count > 0) {
            alignas(16) uint8_t in[16] = {}, out[16] = {};
            std::memcpy(in, from, static_cast<size_t>(count * kB));
            std::memcpy(out, to, static_cast<size_t>(count * kB));
            StoreVector(out, op.Vector(LoadVector(in), LoadVector(out)));
            std::memcpy(to, out, static_cast<size_t>(count * kB));
            return;
        }
    }
#endif
    for (int i = 0; i < count; ++i) F::Store(to + i * kB, op.Plain(F::Load(from + i * kB), F::Load(to + i * kB)));
}

template <typename F>
struct LightOp {
    const typename F::Lit& lit;
    uint32_t Plain(uint32_t p, uint32_t) const { return F::Light(lit, p); }
#if TAMREL_RUN_VECTORS
    __m128i Vector(__m128i p, __m128i) const { return F::Light(lit, p); }
#endif
#if TAMREL_WIDE_RUNS
    TAMREL_WIDE_INLINE __m512i Wide(__m512i p, __m512i) const { return F::Light(lit, p); }
#endif
};

template <typename F>
struct BlendOp {
    const typename F::Blend& blend;
    uint32_t Plain(uint32_t p, uint32_t under) const { return F::Mix(blend, p, under); }
#if TAMREL_RUN_VECTORS
    __m128i Vector(__m128i p, __m128i under) const { return F::Mix(blend, p, under); }
#endif
#if TAMREL_WIDE_RUNS
    TAMREL_WIDE_INLINE __m512i Wide(__m512i p, __m512i under) const { return F::Mix(blend, p, under); }
#endif
};

// Lit, then blended over the target, in one pass. A lit pixel is never the
// mask colour (multiplying leaves every channel below its maximum), so none
// is left out as a drawn-then-blended picture would leave it.
template <typename F>
struct LitBlendOp {
    const typename F::Lit& lit;
    const typename F::Blend& blend;
    uint32_t Plain(uint32_t p, uint32_t under) const { return F::Mix(blend, F::Light(lit, p), under); }
#if TAMREL_RUN_VECTORS
    __m128i Vector(__m128i p, __m128i under) const { return F::Mix(blend, F::Light(lit, p), under); }
#endif
#if TAMREL_WIDE_RUNS
    TAMREL_WIDE_INLINE __m512i Wide(__m512i p, __m512i under) const { return F::Mix(blend, F::Light(lit, p), under); }
#endif
};

#if TAMREL_WIDE_RUNS
// Whether the wide loops run: the processor has them and the vector loops
// are on.
bool WideRunsAvailable();

// One pass over a run with op.Wide, 64 bytes at a time; what is left after
// the last whole 64 goes under a mask.
template <typename F, typename Op>
TAMREL_WIDE_INLINE void ForWideRun(uint8_t* to, const uint8_t* from, int count, const Op& op) {
    constexpr int kB = F::kBytes, kV = F::kWidePixels;
    int i = 0;
    for (; i + kV <= count; i += kV)
        _mm512_storeu_si512(to + i * kB, op.Wide(_mm512_loadu_si512(from + i * kB), _mm512_loadu_si512(to + i * kB)));
    if (i < count) {
        const __mmask64 bytes = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>((count - i) * kB));
        const __m512i p = _mm512_maskz_loadu_epi8(bytes, from + i * kB);
        const __m512i under = _mm512_maskz_loadu_epi8(bytes, to + i * kB);
        _mm512_mask_storeu_epi8(to + i * kB, bytes, op.Wide(p, under));
    }
}
#endif

// The run's pixels lit into the target.
template <typename F>
void LightRun(const typename F::Lit& lit, uint8_t* to, const uint8_t* from, int count) {
    ForRun<F>(to, from, count, LightOp<F>{lit});
}

// The run's pixels blended over the target.
template <typename F>
void BlendRun(const typename F::Blend& blend, uint8_t* to, const uint8_t* from, int count) {
    ForRun<F>(to, from, count, BlendOp<F>{blend});
}

template <typename F>
void LitBlendRun(const typename F::Lit& lit, const typename F::Blend& blend, uint8_t* to, const uint8_t* from,
                 int count) {
    ForRun<F>(to, from, count, LitBlendOp<F>{lit, blend});
}

// Pixels looked up in a table of screen colours and blended over the
// target; with `zero_transparent`, index 0 leaves the target as it is.
template <typename F>
void MapBlendRun(const typename F::Blend& blend, uint8_t* to, const uint8_t* indices, int count,
                 const uint32_t* table, bool zero_transparent) {
    constexpr int kB = F::kBytes;
    int i = 0;
#if TAMREL_RUN_VECTORS
    if constexpr (F::kVectorPixels > 0) {
        if (use_vectors) {
            for (; i + F::kVectorPixels <= count; i += F::kVectorPixels) {
                const uint8_t* at = indices + i;
                __m128i colours, kept;
                if constexpr (kB == 4) {
                    colours = _mm_set_epi32(static_cast<int>(table[at[3]]), static_cast<int>(table[at[2]]),
                                            static_cast<int>(table[at[1]]), static_cast<int>(table[at[0]]));
                    kept = _mm_set_epi32(at[3] ? 0 : -1, at[2] ? 0 : -1, at[1] ? 0 : -1, at[0] ? 0 : -1);
                } else {
                    auto c = [&](int k) { return static_cast<short>(table[at[k]]); };
                    auto z = [&](int k) { return static_cast<short>(at[k] ? 0 : -1); };
                    colours = _mm_set_epi16(c(7), c(6), c(5), c(4), c(3), c(2), c(1), c(0));
                    kept = _mm_set_epi16(z(7), z(6), z(5), z(4), z(3), z(2), z(1), z(0));
                }
                const __m128i under = LoadVector(to + i * kB);
                __m128i out = F::Mix(blend, colours, under);
                if (zero_transparent) out = _mm_or_si128(_mm_and_si128(kept, under), _mm_andnot_si128(kept, out));
                StoreVector(to + i * kB, out);
            }
        }
    }
#endif
    for (; i < count; ++i) {
        if (zero_transparent && !indices[i]) continue;
        F::Store(to + i * kB, F::Mix(blend, table[indices[i]], F::Load(to + i * kB)));
    }
}

// A run's bytes copied as they are: whole vectors, the last one overlapping
// the one before, so a run costs no call; runs of up to two words in two
// overlapping words.
inline void CopyRun(uint8_t* to, const uint8_t* from, size_t n) {
#if TAMREL_RUN_VECTORS
    if (n >= 16) {
        size_t i = 0;
        for (; i + 16 <= n; i += 16) StoreVector(to + i, LoadVector(from + i));
        if (i < n) StoreVector(to + n - 16, LoadVector(from + n - 16));
        return;
    }
#endif
    if (n > 16) {
        std::memcpy(to, from, n);
        return;
    }
    auto two_words = [&](auto word) {
        decltype(word) first, last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + n - sizeof last, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + n - sizeof last, &last, sizeof last);
    };
    if (n >= 8)
        two_words(uint64_t{});
    else if (n >= 4)
        two_words(uint32_t{});
    else if (n >= 2)
        two_words(uint16_t{});
    else if (n == 1)
        *to = *from;
}

// Calls f with the format of a truecolour depth; other depths get nothing.
template <typename Fn>
void ForFormat(int depth, Fn&& f) {
    switch (depth) {
        case 15: f(Format15{}); break;
        case 16: f(Format16{}); break;
        case 24: f(Format24{}); break;
        case 32: f(Format32{}); break;
        default: break;
    }
}

}  // namespace runkernels
