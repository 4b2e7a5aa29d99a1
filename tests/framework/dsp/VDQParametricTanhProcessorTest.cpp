/*
 * Tests the parametric tanh shaper, the Waveshapers functions and the cubic soft clip.
 * parametricTanh is plain tanh between -tn and tp. Outside that range it switches to a segment
 * with its own slope, and upper and lower restate those segments so table rows can name expected
 * values. Further tests check that with slope 1 the segments join the middle smoothly, and that
 * processBlock shapes each channel in place. They also check that each free waveshaper matches its
 * std::function member in Functions, and that cubicSoftClip gives exact values and stays within
 * ±1.
 */
#include "framework/dsp/VDQParametricTanhProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace
{
struct TanhCase
{
    const char* name;
    // The fields are the upper and lower thresholds (tp, tn) and the upper and lower slopes (sp,
    // sn).
    float tp, tn, sp, sn;
    float input;
    float expected;
};

class ParametricTanh : public ::testing::TestWithParam<TanhCase>
{};

float upper (float e, float tp, float sp)
{
    // At e = tp, tanh(0) = 0 gives tanh(tp), the middle's value. The derivative there is 1 -
    // tanh²(tp) when sp = 1, the same as tanh's, which is why the segments join without a kink.
    // For large e, the curve levels off at tanh(tp) + (1 - tanh²(tp)) / sp. The division means
    // this helper is only used with nonzero slopes.
    return std::tanh (tp) - std::tanh (sp * e - tp) * (std::tanh (tp) * std::tanh (tp) - 1.0f) / sp;
}

float lower (float e, float tn, float sn)
{
    // This mirrors upper about zero: at e = -tn it gives -tanh(tn).
    return -std::tanh (tn) - std::tanh (sn * e + tn) * (std::tanh (tn) * std::tanh (tn) - 1.0f) / sn;
}
} // namespace

TEST_P (ParametricTanh, ShapesTheInputBySegment)
{
    const auto& c = GetParam();
    // EXPECT_FLOAT_EQ allows four units in the last place, enough for the tanh calls in the rows
    // to round differently. In the zero-slope rows, the output holds the segment's starting value,
    // tanh(tp) or -tanh(tn), for any input past the threshold.
    EXPECT_FLOAT_EQ (VDQParametricTanhProcessor::parametricTanh (c.input, c.tp, c.tn, c.sp, c.sn), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Segments, ParametricTanh,
    ::testing::Values (TanhCase { "InsideTheThresholdsIsPlainTanh", 1.0f, 0.1f, 1.0f, 1.0f, 0.05f, std::tanh (0.05f) },
                       TanhCase { "ExactlyAtTheUpperThresholdIsTheMiddle", 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, std::tanh (1.0f) },
                       TanhCase { "ExactlyAtTheLowerThresholdIsTheMiddle", 1.0f, 0.1f, 1.0f, 1.0f, -0.1f, std::tanh (-0.1f) },
                       TanhCase { "BelowTheLowerThresholdUsesTheLowerSegment", 1.0f, 0.1f, 1.0f, 1.0f, -0.2f, lower (-0.2f, 0.1f, 1.0f) },
                       TanhCase { "AboveTheUpperThresholdUsesTheUpperSegment", 1.0f, 0.1f, 1.0f, 1.0f, 3.0f, upper (3.0f, 1.0f, 1.0f) },
                       TanhCase { "ASteeperSlopeScalesTheSegmentsInput", 0.5f, 0.5f, 2.0f, 3.0f, 0.8f, upper (0.8f, 0.5f, 2.0f) },
                       TanhCase { "ASlopeOfZeroHoldsTheUpperSegment", 1.0f, 0.1f, 0.0f, 1.0f, 5.0f, std::tanh (1.0f) },
                       TanhCase { "ASlopeOfZeroHoldsTheLowerSegment", 1.0f, 0.1f, 1.0f, 0.0f, -5.0f, -std::tanh (0.1f) }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

TEST (ParametricTanh, WithSlopeOneTheSegmentsJoinTheMiddleWithoutAStepOrAKink)
{
    // Each threshold is used for both sides. Continuity allows 3e-3 across a gap of 2h, where a
    // slope of at most 1 moves the value by up to 2e-3.
    for (const auto threshold : { 0.1f, 0.5f, 1.0f })
    {
        constexpr auto h = 1.0e-3f;
        const auto shape = [threshold] (float e) { return VDQParametricTanhProcessor::parametricTanh (e, threshold, threshold, 1.0f, 1.0f); };

        for (const auto edge : { threshold, -threshold })
        {
            EXPECT_NEAR (shape (edge + h), shape (edge - h), 3.0e-3f) << edge;
            // For the negative edge, "inside" is towards zero, so the steps flip sign. Both
            // differences then come out negated, which still compares like with like.
            const auto slopeInside = (shape (edge) - shape (edge - h * (edge > 0 ? 1.0f : -1.0f))) / h;
            const auto slopeOutside = (shape (edge + h * (edge > 0 ? 1.0f : -1.0f)) - shape (edge)) / h;
            EXPECT_NEAR (slopeInside, slopeOutside, 0.02f) << edge;
        }
    }
}

TEST (VDQParametricTanhProcessor, ProcessShapesEveryOutputChannelInPlace)
{
    VDQParametricTanhProcessor shaper;
    shaper.positiveThreshold = 1.0f;
    shaper.negativeThreshold = 0.1f;
    // The spec gives 48 kHz, blocks of at most 4 samples and 2 channels.
    shaper.prepare (juce::dsp::ProcessSpec { 48000.0, 4, 2 });

    float left[] { 0.05f, 2.0f, -0.5f, 0.0f };
    float right[] { -0.05f, 1.0f, 0.1f, -3.0f };
    float* channels[] { left, right };
    // The same arrays are passed as input and output, so the shaping happens in place over 4
    // samples, with 2 inputs and 2 outputs.
    shaper.processBlock (channels, channels, 4, 2, 2);

    // The expected values use slopes of 1, which the shaper must apply when none are set.
    for (const auto& [shaped, original] : { std::pair { left[0], 0.05f }, std::pair { left[1], 2.0f }, std::pair { left[2], -0.5f },
                                            std::pair { right[1], 1.0f }, std::pair { right[3], -3.0f } })
        EXPECT_FLOAT_EQ (shaped, VDQParametricTanhProcessor::parametricTanh (original, 1.0f, 0.1f, 1.0f, 1.0f)) << original;
}

//==============================================================================
namespace
{
struct ShaperCase
{
    const char* name;
    // A free function with a noexcept type, so a row can hold a plain pointer to it.
    float (*function) (float) noexcept;
    // A pointer to a data member, so one row names both the free function and the callable in
    // Functions that must match it.
    std::function<float (float)> VDQ::Waveshapers::Functions::*member;
    float input;
    float expected;
};

class Waveshaper : public ::testing::TestWithParam<ShaperCase>
{};
} // namespace

TEST_P (Waveshaper, FreeFunctionAndCallableAgree)
{
    const auto& c = GetParam();
    const VDQ::Waveshapers::Functions callables;

    EXPECT_FLOAT_EQ (c.function (c.input), c.expected);
    // Exact equality: the callable must give the same bits as the free function, not just a close
    // value.
    EXPECT_EQ ((callables.*(c.member)) (c.input), c.function (c.input));
}

using namespace VDQ::Waveshapers;
using F = Functions;

// clang-format off
INSTANTIATE_TEST_SUITE_P (Shapes, Waveshaper,
    ::testing::Values (ShaperCase { "MagnitudeOfANegative", magnitude, &F::magnitude, -0.75f, 0.75f },
                       ShaperCase { "DoubledPositivePartDoubles", doubledPositivePart, &F::doubledPositivePart, 0.3f, 0.6f },
                       ShaperCase { "DoubledPositivePartDropsNegatives", doubledPositivePart, &F::doubledPositivePart, -0.3f, 0.0f },
                       ShaperCase { "ExponentialRiseAtZeroIsZero", exponentialRise, &F::exponentialRise, 0.0f, 0.0f },
                       ShaperCase { "ExponentialRiseAtOne", exponentialRise, &F::exponentialRise, 1.0f, (std::exp (1.9305019f) - 1.0f) * 5.0f },
                       ShaperCase { "HardClipAbove", hardClip, &F::hardClip, 1.7f, 1.0f },
                       ShaperCase { "HardClipBelow", hardClip, &F::hardClip, -4.0f, -1.0f },
                       ShaperCase { "HardClipInside", hardClip, &F::hardClip, 0.25f, 0.25f },
                       ShaperCase { "Tanh", tanhShape, &F::tanhShape, 0.6f, std::tanh (0.6f) }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
// The cubic soft clip, exact: (x - x^3 / 3) x 1.5 inside [-1, 1] meets the clip at exactly +-1,
// and every row's cubic has an exact float (worked out by hand), so nothing here needs a tolerance.
namespace
{
struct ClipCase
{
    const char* name;
    float input;
    float expected;
};

// Printing only the name makes a failing row readable in test output.
std::ostream& operator<< (std::ostream& out, const ClipCase& c) { return out << c.name; }

class CubicSoftClip : public ::testing::TestWithParam<ClipCase>
{};
} // namespace

TEST_P (CubicSoftClip, GivesTheExactValue)
{
    const auto& c = GetParam();
    const VDQ::Waveshapers::Functions callables;
    // The free function is the reference, and the callable at the end of the test must match it
    // exactly.
    const auto shaped = cubicSoftClip (c.input);

    // Nine digits, so that a value a rounding step away shows as the step it is.
    EXPECT_EQ (shaped, c.expected) << std::setprecision (9) << shaped << " for " << c.input;
    EXPECT_EQ (callables.cubicSoftClip (c.input), shaped);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Exact, CubicSoftClip,
    ::testing::Values (ClipCase { "IsExactlyOneAtOne", 1.0f, 1.0f },
                       ClipCase { "IsExactlyMinusOneAtMinusOne", -1.0f, -1.0f },
                       ClipCase { "HoldsOneJustAbove", 1.00000012f, 1.0f },
                       ClipCase { "HoldsMinusOneJustBelow", -1.00000012f, -1.0f },
                       ClipCase { "HoldsOneAbove", 3.0f, 1.0f },
                       ClipCase { "HoldsMinusOneBelow", -1.5f, -1.0f },
                       ClipCase { "HoldsOneAtInfinity", std::numeric_limits<float>::infinity(), 1.0f },
                       ClipCase { "HoldsMinusOneAtMinusInfinity", -std::numeric_limits<float>::infinity(), -1.0f },
                       ClipCase { "PassesZero", 0.0f, 0.0f },
                       ClipCase { "InsideAtAQuarter", 0.25f, 0.3671875f },      // (1/4 - 1/192) x 1.5 = 47/128
                       ClipCase { "InsideAtAHalf", 0.5f, 0.6875f },             // (1/2 - 1/24) x 1.5 = 11/16
                       ClipCase { "InsideAtMinusAHalf", -0.5f, -0.6875f },
                       ClipCase { "InsideAtThreeQuarters", 0.75f, 0.9140625f }), // (3/4 - 9/64) x 1.5 = 117/128
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

TEST (CubicSoftClip, StaysWithinTheClipAndIsOddNearItsCorners)
{
    // The inputs just inside +-1, where the cubic flattens out towards the clip: rounding must
    // never carry the curve past it, and the negative half mirrors the positive one.
    auto x = 1.0f;

    // There are 65536 steps down from 1.0 by nextafter. Floats just below 1 are 2⁻²⁴ apart, so x
    // ends at 1 - 2⁻⁸ = 0.99609375 and covers the flattest stretch of the cubic.
    for (int step = 0; step < (1 << 16); ++step)
    {
        x = std::nextafter (x, 0.0f);
        const auto y = cubicSoftClip (x);
        // ASSERT stops at the first failing x rather than printing thousands of failures.
        ASSERT_LE (y, 1.0f) << x;
        ASSERT_GT (y, 0.0f) << x;
        // Oddness is checked exactly, bit for bit, not within a tolerance.
        ASSERT_EQ (cubicSoftClip (-x), -y) << x;
    }
}
