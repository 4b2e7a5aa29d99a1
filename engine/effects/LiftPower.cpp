#include "LiftPower.h"

#include <algorithm>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace halvorand::dsp
{

#if JUCE_USE_SSE_INTRINSICS
namespace
{
/** log2Of() of two bases: the mantissas m and exponents k in double lanes. */
__m128d log2OfPair (__m128d m, __m128d k) noexcept
{
    const auto one = _mm_set1_pd (1.0);
    const auto t = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const auto s = _mm_mul_pd (t, t);
    auto p = _mm_add_pd (_mm_set1_pd (LiftPower::p1), _mm_mul_pd (s, _mm_set1_pd (LiftPower::p2)));
    p = _mm_add_pd (_mm_set1_pd (LiftPower::p0), _mm_mul_pd (s, p));
    return _mm_add_pd (k, _mm_mul_pd (t, p));
}

/** exp2Of() of two y, before the rounding to float. */
__m128d exp2OfPair (__m128d y) noexcept
{
    const auto n = _mm_cvtpd_epi32 (y); // to nearest in the default rounding mode, as nearbyint
    const auto f = _mm_sub_pd (y, _mm_cvtepi32_pd (n));
    const auto f2 = _mm_mul_pd (f, f);
    const auto low = _mm_add_pd (_mm_set1_pd (LiftPower::r0), _mm_mul_pd (f, _mm_set1_pd (LiftPower::r1)));
    const auto middle = _mm_add_pd (_mm_set1_pd (LiftPower::r2), _mm_mul_pd (f, _mm_set1_pd (LiftPower::r3)));
    const auto high = _mm_add_pd (middle, _mm_mul_pd (f2, _mm_set1_pd (LiftPower::r4)));
    const auto q = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (f, _mm_add_pd (low, _mm_mul_pd (f2, high))));

    // 2^n: n + 1023 in the exponent field of each lane's double.
    const auto biased = _mm_add_epi32 (n, _mm_set1_epi32 (1023));
    const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));
    return _mm_mul_pd (q, scale);
}
} // namespace
#endif

void LiftPower::ofEach (float* values, int numValues, float exponent) noexcept
{
    int start = 0;

#if JUCE_USE_SSE_INTRINSICS
    // Runs of this many values: the exponents times the logarithms wait here between passes.
    constexpr int run = 64;
    alignas (16) double ys[run];
    const auto exponents = _mm_set1_pd ((double) exponent);
    const auto sqrtHalf = _mm_set1_epi32 (sqrtHalfBits);

    for (; start + 4 <= numValues; start += run)
    {
        const auto length = std::min (run, (numValues - start) & ~3);
        auto* v = values + start;

        for (int i = 0; i < length; i += 4)
        {
            // base = 2^k m, as log2Of() splits it.
            const auto bits = _mm_castps_si128 (_mm_loadu_ps (v + i));
            const auto k = _mm_srai_epi32 (_mm_sub_epi32 (bits, sqrtHalf), 23);
            const auto m = _mm_castsi128_ps (_mm_sub_epi32 (bits, _mm_slli_epi32 (k, 23)));

            const auto low = log2OfPair (_mm_cvtps_pd (m), _mm_cvtepi32_pd (k));
            const auto high = log2OfPair (_mm_cvtps_pd (_mm_movehl_ps (m, m)), _mm_cvtepi32_pd (_mm_shuffle_epi32 (k, _MM_SHUFFLE (3, 2, 3, 2))));
            _mm_store_pd (ys + i, _mm_mul_pd (exponents, low));
            _mm_store_pd (ys + i + 2, _mm_mul_pd (exponents, high));
        }

        for (int i = 0; i < length; i += 4)
        {
            const auto low = _mm_cvtpd_ps (exp2OfPair (_mm_load_pd (ys + i)));
            const auto high = _mm_cvtpd_ps (exp2OfPair (_mm_load_pd (ys + i + 2)));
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
