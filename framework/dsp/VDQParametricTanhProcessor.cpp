#include "VDQParametricTanhProcessor.h"

#include <algorithm>
#include <cmath>

VDQParametricTanhProcessor::VDQParametricTanhProcessor() = default;

VDQParametricTanhProcessor::~VDQParametricTanhProcessor() = default;

namespace
{
/** An outer segment: value tanh (t) at the threshold, bent by tanh of the scaled input. A
    slope of 0 would divide by zero; it means the segment's input does not move, so the segment
    stays at the threshold's value. */
float outerSegment (float scaledArgument, float threshold, float slope) noexcept
{
    const auto atThreshold = std::tanh (threshold);

    if (slope == 0.0f)
        return atThreshold;

    return atThreshold - std::tanh (scaledArgument) * (atThreshold * atThreshold - 1.0f) / slope;
}
} // namespace

float VDQParametricTanhProcessor::parametricTanh (float e, float tp, float tn, float sp, float sn) noexcept
{
    // The comparisons are strict: an input exactly at a threshold takes the middle segment.
    if (e > tp)
        return outerSegment (sp * e - tp, tp, sp);

    if (e < -tn)
        return -outerSegment (-(sn * e + tn), tn, sn);

    return std::tanh (e);
}

void VDQParametricTanhProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    for (int c = 0; c < numOutputChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            output[c][i] = shape (output[c][i]);
}

//==============================================================================
namespace VDQ::Waveshapers
{

// clang-format off
float magnitude (float x) noexcept            { return std::abs (x); }
float doubledPositivePart (float x) noexcept  { return 2.0f * std::max (x, 0.0f); }
float exponentialRise (float x) noexcept      { return (std::exp (1.9305019f * x) - 1.0f) * 5.0f; }
float hardClip (float x) noexcept             { return juce::jlimit (-1.0f, 1.0f, x); }
float tanhShape (float x) noexcept            { return std::tanh (x); }
// clang-format on

float cubicSoftClip (float x) noexcept
{
    if (x > 1.0f)
        return 1.0f;

    if (x < -1.0f)
        return -1.0f;

    // (x - x^3 / 3) x 1.5, written as x + (x - x^3) / 2: a third has no exact float, and the
    // first form gives 0.99999994 at x = 1, a step below the 1 held beyond it. Here x - x^3 is
    // exactly 0 at +-1, so the curve meets the clip exactly, and stays within a rounding step
    // of the true cubic everywhere inside.
    return x + (x - x * x * x) * 0.5f;
}

} // namespace VDQ::Waveshapers
