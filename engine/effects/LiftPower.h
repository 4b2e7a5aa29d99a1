#pragma once

#include "framework/dsp/Log2Exp2.h"

namespace halvorand::dsp
{

/**
    base^exponent for the upward lift of the Push stage, four at a time in SSE2 lanes, without a
    call to powf per sample.

    It is 2^(exponent log2 (base)) through the framework's VDQ::Log2Exp2, worked out in double
    so that the rounding of the product (up to about 20 for the stage's bases) does not carry
    into the result. ofEach() takes a run of bases through the logarithm and then through the
    power of 2 in two passes, so that the long chain of each (two divisions, two polynomials)
    overlaps with the next lanes' rather than waiting for them.

    With the rounding to float the result lies within 2e-7 of the exact power (std::pow's powf,
    which it replaces, is within an ulp: 1.2e-7).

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
    /** base^exponent of one base. */
    static float of (float base, float exponent) noexcept
    {
        return VDQ::Log2Exp2::exp2Of ((double) exponent * VDQ::Log2Exp2::log2Of (base));
    }

    /** Replaces each of the values (bases) with base^exponent: of() for each, in SSE2 lanes
        where JUCE uses them, bit for bit the same. Allocates nothing. */
    static void ofEach (float* values, int numValues, float exponent) noexcept;
};

} // namespace halvorand::dsp
