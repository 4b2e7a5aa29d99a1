#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace VDQ
{

/**
    log2 and exp2 worked out in double, for powers taken per sample: a power b^e is
    2^(e log2 (b)), and 10^(dB / 20) is 2^(dB / 20 x log2 (10)). glibc's powf, called once per
    sample, was the largest single cost of the stages that need such powers (Push's upward lift
    and the compressor's decibels-to-gain); these take four values at a time in SSE2 lanes
    without a call, and the plain forms give each lane's result bit for bit, for other targets
    and single samples.

      - log2Of(): x = 2^k m with m in [sqrt (1/2), sqrt (2)) split off the float's bits; with
        t = (m - 1) / (m + 1) (|t| <= 0.1716), log2 (m) = (2 / ln 2) atanh (t) = t P (t^2), P of
        degree 2: the error of log2 (x) stays below 6e-8. For a positive normal float x;
        infinity, NaN, zero and subnormals give numbers without meaning (never a trap).
      - exp2Of(): y = n + f with n the nearest integer and f in [-1/2, 1/2]; 2^f = 1 + f R (f),
        R of degree 4 (exact at f = 0, so 2^0 comes out as exactly 1), relative error below
        9.2e-8; 2^n goes straight into the exponent field of the double. Rounded to float, the
        result lies within 2 ulps of the exact power rounded to float. For y between -126 and
        128 (a normal float result).

    Working in double keeps the rounding of a product such as e log2 (b) (up to about 20 for
    the lift's bases) out of the result. Both polynomials are minimax fits that
    tools/liftpower/derive_coefficients.py derives. The rounding of y to n assumes the default
    rounding mode (to nearest), as every host runs the audio thread in.

    Any thread; allocation-free.
*/
struct Log2Exp2
{
    // The polynomials (see derive_coefficients.py): log2 (m) = t (p0 + s (p1 + s p2)) with s = t^2,
    // 2^f = 1 + f (r0 + f (r1 + f (r2 + f (r3 + f r4)))).
    static constexpr double p0 = 2.8853904259468974, p1 = 0.9615878611039389, p2 = 0.5957965145930246;
    static constexpr double r0 = 0.6931469775991949, r1 = 0.2402224208537789, r2 = 0.05550733743189293,
                            r3 = 0.009671512639580973, r4 = 0.0013264727217744262;

    /** The bits of the float just below sqrt (1/2): subtracting them lets the exponent field count
        m from sqrt (1/2) up, so that m comes out in [sqrt (1/2), sqrt (2)). */
    static constexpr std::int32_t sqrtHalfBits = 0x3f3504f3;

    /** log2 (x) for a positive normal float x. */
    static double log2Of (float x) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));

        // (An arithmetic shift, as GCC and Clang do and C++20 requires.)
        const auto k = (bits - sqrtHalfBits) >> 23;
        const auto mantissaBits = bits - (std::int32_t) ((std::uint32_t) k << 23);
        float m;
        std::memcpy (&m, &mantissaBits, sizeof (m));

        const auto t = ((double) m - 1.0) / ((double) m + 1.0);
        const auto s = t * t;
        return (double) k + t * (p0 + s * (p1 + s * p2));
    }

    /** 2^y rounded to float, for y between -126 and 128. */
    static float exp2Of (double y) noexcept
    {
        const auto n = std::nearbyint (y);
        const auto f = y - n;

        // R (f) in two halves, whose products do not wait for each other (Estrin's scheme).
        const auto f2 = f * f;
        const auto q = 1.0 + f * ((r0 + f * r1) + f2 * ((r2 + f * r3) + f2 * r4));
        return (float) std::ldexp (q, (int) n);
    }

#if JUCE_USE_SSE_INTRINSICS
    /** log2Of() of four floats, before the products and sums in double: the mantissas m (as
        floats) and the exponents k (as integers) of each lane. */
    static void splitQuad (__m128 x, __m128& m, __m128i& k) noexcept
    {
        const auto bits = _mm_castps_si128 (x);
        k = _mm_srai_epi32 (_mm_sub_epi32 (bits, _mm_set1_epi32 (sqrtHalfBits)), 23);
        m = _mm_castsi128_ps (_mm_sub_epi32 (bits, _mm_slli_epi32 (k, 23)));
    }

    /** log2Of() of two values from their mantissas m and exponents k in double lanes. */
    static __m128d log2OfPair (__m128d m, __m128d k) noexcept
    {
        const auto one = _mm_set1_pd (1.0);
        const auto t = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
        const auto s = _mm_mul_pd (t, t);
        auto p = _mm_add_pd (_mm_set1_pd (p1), _mm_mul_pd (s, _mm_set1_pd (p2)));
        p = _mm_add_pd (_mm_set1_pd (p0), _mm_mul_pd (s, p));
        return _mm_add_pd (k, _mm_mul_pd (t, p));
    }

    /** exp2Of() of two y, before the rounding to float (_mm_cvtpd_ps() rounds as the plain
        form's cast does). */
    static __m128d exp2OfPair (__m128d y) noexcept
    {
        const auto n = _mm_cvtpd_epi32 (y); // to nearest in the default rounding mode, as nearbyint
        const auto f = _mm_sub_pd (y, _mm_cvtepi32_pd (n));
        const auto f2 = _mm_mul_pd (f, f);
        const auto low = _mm_add_pd (_mm_set1_pd (r0), _mm_mul_pd (f, _mm_set1_pd (r1)));
        const auto middle = _mm_add_pd (_mm_set1_pd (r2), _mm_mul_pd (f, _mm_set1_pd (r3)));
        const auto high = _mm_add_pd (middle, _mm_mul_pd (f2, _mm_set1_pd (r4)));
        const auto q = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (f, _mm_add_pd (low, _mm_mul_pd (f2, high))));

        // 2^n: n + 1023 in the exponent field of each lane's double (exact: q times a power of 2).
        const auto biased = _mm_add_epi32 (n, _mm_set1_epi32 (1023));
        const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));
        return _mm_mul_pd (q, scale);
    }
#endif
};

} // namespace VDQ
