#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvorand::dsp
{

/**
    base^exponent for the upward lift of the Push stage, four at a time in SSE2 lanes, without a
    call to powf per sample.

    It is 2^(exponent log2 (base)), worked out in double so that the rounding of the product
    (up to about 20 for the stage's bases) does not carry into the result:
      - log2: base = 2^k m with m in [sqrt (1/2), sqrt (2)) split off the float's bits; with
        t = (m - 1) / (m + 1) (|t| <= 0.1716), log2 (m) = (2 / ln 2) atanh (t) = t P (t^2),
        P of degree 2, error of log2 (m) below 6e-8;
      - exp2: y = n + f with n the nearest integer and f in [-1/2, 1/2]; 2^f = 1 + f R (f), R of
        degree 4 (exact at f = 0, so a lift of 1 comes out as exactly 1), relative error below
        9.2e-8; 2^n goes straight into the exponent field of the double.
    ofEach() takes a run of bases through the logarithm and then through the power of 2 in two
    passes, so that the long chain of each (two divisions, two polynomials) overlaps with the
    next lanes' rather than waiting for them.

    Both polynomials are minimax fits that tools/liftpower/derive_coefficients.py derives. With
    the rounding to float the result lies within 2e-7 of the exact power (std::pow's powf, which
    it replaces, is within an ulp: 1.2e-7). The rounding of y to n assumes the default rounding
    mode (to nearest), as every host runs the audio thread in.

    Domain: a base that is a positive normal float (the stage's bases lie between about 0.9 and
    threshold / 1e-6) and an exponent in [0, 1]. Infinity, NaN, zero and subnormal bases give
    numbers without meaning (never a trap), so a caller either keeps them out or throws those
    lanes away. An exponent of exactly 1 is not special here: a caller that needs base^1 to be
    the base itself (as powf gives it) takes the base.

    of() is the plain form for other targets and single samples: the same double operations in
    the same order, so it gives each lane's result bit for bit.

    Any thread; allocation-free.
*/
struct LiftPower
{
    // The polynomials (see derive_coefficients.py): log2 (m) = t (p0 + s (p1 + s p2)) with s = t^2,
    // 2^f = 1 + f (r0 + f (r1 + f (r2 + f (r3 + f r4)))).
    static constexpr double p0 = 2.8853904259468974, p1 = 0.9615878611039389, p2 = 0.5957965145930246;
    static constexpr double r0 = 0.6931469775991949, r1 = 0.2402224208537789, r2 = 0.05550733743189293,
                            r3 = 0.009671512639580973, r4 = 0.0013264727217744262;

    /** The bits of the float just below sqrt (1/2): subtracting them lets the exponent field count
        m from sqrt (1/2) up, so that m comes out in [sqrt (1/2), sqrt (2)). */
    static constexpr std::int32_t sqrtHalfBits = 0x3f3504f3;

    /** base^exponent of one base. */
    static float of (float base, float exponent) noexcept
    {
        return exp2Of ((double) exponent * log2Of (base));
    }

    /** Replaces each of the values (bases) with base^exponent: of() for each, in SSE2 lanes
        where JUCE uses them, bit for bit the same. Allocates nothing. */
    static void ofEach (float* values, int numValues, float exponent) noexcept;

    /** log2 (base) for a positive normal float base. */
    static double log2Of (float base) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &base, sizeof (bits));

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
};

} // namespace halvorand::dsp
