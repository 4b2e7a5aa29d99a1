/*
 * Derives the one-pole smoother's coefficient from its cutoff and sample rate.
 */
#include "OnePoleSmoother.h"

#include "RbjBiquad.h"

#include <cmath>

namespace juce
{

OnePoleSmoother::OnePoleSmoother (int newSampleRate, double newCutoff) noexcept
    : sampleRate (newSampleRate), cutoff (newCutoff)
{
    setCutoff (newCutoff);
}

void OnePoleSmoother::setSampleRate (int newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    setCutoff (cutoff);
}

void OnePoleSmoother::setCutoff (double frequency) noexcept
{
    cutoff = frequency;
    // A rate of 0 or below gives c = 1, so the output follows the input; 1000 Hz at 44100 Hz gives
    // c ≈ 0.133.
    c = sampleRate > 0 ? 1.0 - std::exp (-2.0 * 3.14159265358979323846 * frequency / (double) sampleRate) : 1.0;
    oneMinusC = 1.0 - c;
}

} // namespace juce
