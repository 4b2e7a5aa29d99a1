#include "StereoFilterProcessor_V3.h"
#include "StereoFilterProcessor_V3Runs.h"

#include <algorithm>

/*
    The voice's walk between designs through two stages with AVX, chosen at run time where the
    processor has it (StereoFilterProcessor_V3Walk.cpp chooses): only the functions marked
    VDQ_AVX_FUNCTION use AVX, so the rest of the plug-in still runs on any x86-64 processor.
*/
#if VDQ_HAS_AVX_PATHS
namespace VDQ
{
namespace
{
/** Two stages of a stereo filter in the lanes of four doubles: the first stage's left and right
    in the low lanes, the second's in the high lanes. */
struct StageLanes
{
    __m256d x1, x2, y1, y2;
};

/** One of the five coefficients in the lanes of its stage, widened to double. */
template <int k>
VDQ_AVX_FUNCTION forcedinline __m256d coefficientLanes (__m128 first, __m128 second) noexcept
{
    return _mm256_cvtps_pd (_mm_shuffle_ps (first, second, _MM_SHUFFLE (k, k, k, k)));
}

/** Section::process lane by lane (the same products and sums in the same order), over the
    float inputs [first stage left, right, second stage left, right]: the outputs come back
    rounded to float, as Section::process returns them. */
VDQ_AVX_FUNCTION forcedinline __m128 processLanes (StageLanes& s, __m128 inputs, __m128 firstFour, __m128 firstFifth,
                                                   __m128 secondFour, __m128 secondFifth) noexcept
{
    const auto x = _mm256_cvtps_pd (inputs);
    auto y = _mm256_mul_pd (coefficientLanes<0> (firstFour, secondFour), x);
    y = _mm256_add_pd (y, _mm256_mul_pd (coefficientLanes<1> (firstFour, secondFour), s.x1));
    y = _mm256_add_pd (y, _mm256_mul_pd (coefficientLanes<2> (firstFour, secondFour), s.x2));
    y = _mm256_sub_pd (y, _mm256_mul_pd (coefficientLanes<3> (firstFour, secondFour), s.y1));
    y = _mm256_sub_pd (y, _mm256_mul_pd (coefficientLanes<0> (firstFifth, secondFifth), s.y2));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return _mm256_cvtpd_ps (y);
}

/** The lanes of one stage as they were: imm 0b1100 keeps the second stage's, 0b0011 the first's. */
template <int imm>
VDQ_AVX_FUNCTION forcedinline void keepLanes (StageLanes& s, const StageLanes& kept) noexcept
{
    s.x1 = _mm256_blend_pd (s.x1, kept.x1, imm);
    s.x2 = _mm256_blend_pd (s.x2, kept.x2, imm);
    s.y1 = _mm256_blend_pd (s.y1, kept.y1, imm);
    s.y2 = _mm256_blend_pd (s.y2, kept.y2, imm);
}

VDQ_AVX_FUNCTION forcedinline void writeSecondStage (__m128 outputs, float& left, float& right) noexcept
{
    const auto high = _mm_movehl_ps (outputs, outputs);
    left = _mm_cvtss_f32 (high);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (high, high, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace

template <bool alike, bool onlyFrequency>
int StereoFilterProcessor_V3::walkTwoStagesAvx (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    // How many frames the second stage runs behind the first. Each frame's products and sums
    // wait on the first stage's output that many frames earlier, narrowed to float and widened
    // again: one frame behind, that chain alone takes as long as a frame does now; two frames
    // behind, the frequency ramp's chain sets the pace.
    constexpr int lag = 2;

    for (auto& stage : stages)
        for (int channel = 0; channel < 2; ++channel)
            syncSectionOrder (stage, channel);

    auto& a = stages[0].sections;
    auto& b = stages[1].sections;
    StageLanes lanes { _mm256_setr_pd (a[0].x1, a[1].x1, b[0].x1, b[1].x1), _mm256_setr_pd (a[0].x2, a[1].x2, b[0].x2, b[1].x2),
                       _mm256_setr_pd (a[0].y1, a[1].y1, b[0].y1, b[1].y1), _mm256_setr_pd (a[0].y2, a[1].y2, b[0].y2, b[1].y2) };

    constexpr size_t numWalks = alike ? 1 : 2;
    VoiceWalk<onlyFrequency, numWalks> walk (*this);
    const auto& firstWalk = walk.walks[0];
    const auto& secondWalk = walk.walks[numWalks - 1];

    // What the second stage takes at the frames it has still to run: the first stage's outputs
    // (the low half of each frame's outputs), the latest first, and its coefficients, in a
    // ring of memory (in registers they would crowd out the frequency ramp, whose chain of
    // subtraction, division and addition sets the pace).
    __m128 pastOutputs[lag];
    alignas (16) float pastCoefficients[lag][8];

    const auto keepCoefficients = [&pastCoefficients, &secondWalk] (int frame) {
        auto* slot = pastCoefficients[(unsigned) frame % (unsigned) lag];
        _mm_store_ps (slot, secondWalk.firstFour);
        _mm_store_ps (slot + 4, secondWalk.fifth);
    };

    for (int k = 0; k < lag; ++k)
    {
        pastOutputs[k] = _mm_setzero_ps();
        keepCoefficients (k);
    }

    const auto inputsAt = [left, right] (int i) { return _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)); };
    const auto keepOutputs = [&pastOutputs] (__m128 outputs) {
        for (int k = lag - 1; k > 0; --k)
            pastOutputs[k] = pastOutputs[k - 1];

        pastOutputs[0] = outputs;
    };

    int n = 0;

    // The run's first frames, before the first stage has given the second anything.
    for (; n < std::min (lag, numSamples); ++n)
    {
        if (! walk.next (frequencies[n], n))
            break;

        const auto* past = pastCoefficients[(unsigned) n % (unsigned) lag];
        const auto kept = lanes;
        const auto outputs = processLanes (lanes, _mm_movelh_ps (inputsAt (n), pastOutputs[lag - 1]),
                                           firstWalk.firstFour, firstWalk.fifth, _mm_load_ps (past), _mm_load_ps (past + 4));
        keepLanes<0b1100> (lanes, kept);
        keepCoefficients (n);
        keepOutputs (outputs);
    }

    if (n == lag)
    {
        for (; n < numSamples; ++n)
        {
            if (! walk.next (frequencies[n], n))
                break;

            const auto* past = pastCoefficients[(unsigned) n % (unsigned) lag];
            const auto outputs = processLanes (lanes, _mm_movelh_ps (inputsAt (n), pastOutputs[lag - 1]),
                                               firstWalk.firstFour, firstWalk.fifth, _mm_load_ps (past), _mm_load_ps (past + 4));
            writeSecondStage (outputs, left[n - lag], right[n - lag]);
            keepCoefficients (n);
            keepOutputs (outputs);
        }
    }

    // The frames the second stage still owes.
    for (int owed = std::min (n, lag); owed > 0; --owed)
    {
        const auto* past = pastCoefficients[(unsigned) (n - owed) % (unsigned) lag];
        const auto four = _mm_load_ps (past), fifth = _mm_load_ps (past + 4);
        const auto kept = lanes;
        const auto outputs = processLanes (lanes, _mm_movelh_ps (_mm_setzero_ps(), pastOutputs[owed - 1]), four, fifth, four, fifth);
        keepLanes<0b0011> (lanes, kept);
        writeSecondStage (outputs, left[n - owed], right[n - owed]);
    }

    alignas (32) double values[4][4];
    _mm256_store_pd (values[0], lanes.x1);
    _mm256_store_pd (values[1], lanes.x2);
    _mm256_store_pd (values[2], lanes.y1);
    _mm256_store_pd (values[3], lanes.y2);

    for (size_t lane = 0; lane < 4; ++lane)
    {
        auto& section = lane < 2 ? a[lane] : b[lane - 2];
        section.x1 = values[0][lane];
        section.x2 = values[1][lane];
        section.y1 = values[2][lane];
        section.y2 = values[3][lane];
    }

    walk.store (n);
    return n;
}

// The four forms that StereoFilterProcessor_V3Walk.cpp chooses from.
template int StereoFilterProcessor_V3::walkTwoStagesAvx<false, false> (const float*, float*, float*, int) noexcept;
template int StereoFilterProcessor_V3::walkTwoStagesAvx<false, true> (const float*, float*, float*, int) noexcept;
template int StereoFilterProcessor_V3::walkTwoStagesAvx<true, false> (const float*, float*, float*, int) noexcept;
template int StereoFilterProcessor_V3::walkTwoStagesAvx<true, true> (const float*, float*, float*, int) noexcept;

} // namespace VDQ
#endif
