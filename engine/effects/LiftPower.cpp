/*
 * Raises each value of a buffer to one exponent, in place, as 2^(exponent · log2 base). With SSE2
 * the values go in runs of up to 64, and each run takes two passes. The first pass works on four
 * lanes at a time, multiplying each log2 by the exponent and holding the products in double in ys.
 * The second pass turns those products into powers of 2 and stores them back as float. Any tail
 * that does not fill a group of four goes through of().
 */
#include "LiftPower.h"

#include <algorithm>

namespace halvorand::dsp
{

void LiftPower::ofEach (float* values, int numValues, float exponent) noexcept
{
    int start = 0;

#if JUCE_USE_SSE_INTRINSICS
    // Runs of this many values: the exponents times the logarithms wait here between passes.
    constexpr int run = 64;
    alignas (16) double ys[run];
    const auto exponents = _mm_set1_pd ((double) exponent);
    using VDQ::Log2Exp2;

    for (; start + 4 <= numValues; start += run)
    {
        // The run length is a multiple of 4 and at most run. With 150 values the runs hold 64, 64
        // and 20, and values 148 and 149 go to of().
        const auto length = std::min (run, (numValues - start) & ~3);
        auto* v = values + start;

        for (int i = 0; i < length; i += 4)
        {
            // base = 2^k m, as log2Of() splits it.
            __m128 m;
            __m128i k;
            Log2Exp2::splitQuad (_mm_loadu_ps (v + i), m, k);

            const auto low = Log2Exp2::log2OfPair (_mm_cvtps_pd (m), _mm_cvtepi32_pd (k));
            const auto high = Log2Exp2::log2OfPair (_mm_cvtps_pd (_mm_movehl_ps (m, m)), _mm_cvtepi32_pd (_mm_shuffle_epi32 (k, _MM_SHUFFLE (3, 2, 3, 2))));
            _mm_store_pd (ys + i, _mm_mul_pd (exponents, low));
            _mm_store_pd (ys + i + 2, _mm_mul_pd (exponents, high));
        }

        for (int i = 0; i < length; i += 4)
        {
            const auto low = _mm_cvtpd_ps (Log2Exp2::exp2OfPair (_mm_load_pd (ys + i)));
            const auto high = _mm_cvtpd_ps (Log2Exp2::exp2OfPair (_mm_load_pd (ys + i + 2)));
            _mm_storeu_ps (v + i, _mm_movelh_ps (low, high));
        }

        if (length < run)
        {
            start += length;
            break;
        }
    }
#endif

    for (int i = start; i < numValues; ++i)
        values[i] = of (values[i], exponent);
}

} // namespace halvorand::dsp
