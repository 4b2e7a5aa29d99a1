/*
 * Derives a second-order section's coefficients for the running rate from its analogue prototype,
 * and runs the section per channel in transposed direct form II. prepare must come before
 * processing, because it sizes the two state vectors that processSample indexes.
 */
#include "SecondOrderIIRFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace juce
{

SecondOrderIIRFilter::SecondOrderIIRFilter (Coefficients at48kHz, double prototypeQ, double constantWeight,
                                            double firstOrderWeight, double secondOrderWeight, double preWarpAngle)
    : stored (at48kHz), active (at48kHz),
      q (prototypeQ), c0 (constantWeight), c1 (firstOrderWeight), c2 (secondOrderWeight), angle (preWarpAngle)
{
}

void SecondOrderIIRFilter::prepare (double sampleRate, int numChannels)
{
    // A negative count becomes zero channels, and processBlock then does nothing.
    numPreparedChannels = juce::jmax (0, numChannels);
    s1.assign ((size_t) numPreparedChannels, 0.0);
    s2.assign ((size_t) numPreparedChannels, 0.0);

    // Only an exact 48000 keeps the given coefficients; any other rate, however close, derives
    // them again.
    if (sampleRate == 48000.0)
    {
        active = stored;
        return;
    }

    // For angle pi x 1000 / 48000 at 96000 Hz, K is tan of about 0.0327, which is roughly 0.0327.
    const auto k = std::tan (angle * 48000.0 / sampleRate);
    const auto k2 = k * k;
    const auto w = 1.0 / (k2 + k / q + 1.0);

    active.b0 = w * (c2 * k2 + c1 * k / q + c0);
    active.b1 = 2.0 * w * (c2 * k2 - c0);
    active.b2 = w * (c2 * k2 + c0 - c1 * k / q);
    active.a1 = 2.0 * w * (k2 - 1.0);
    active.a2 = w * (k2 + 1.0 - k / q);
}

double SecondOrderIIRFilter::processSample (int channel, double x) noexcept
{
    jassert (channel >= 0 && channel < numPreparedChannels);

    auto& z1 = s1[(size_t) channel];
    auto& z2 = s2[(size_t) channel];

    // The output uses z1 from the previous sample; both states are updated only after it.
    const auto y = active.b0 * x + z1;
    z1 = active.b1 * x - active.a1 * y + z2;
    z2 = active.b2 * x - active.a2 * y;
    return y;
}

void SecondOrderIIRFilter::processBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Channels beyond either count are skipped.
    for (int channel = 0; channel < juce::jmin (numChannels, numPreparedChannels); ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] = (float) processSample (channel, (double) channels[channel][i]);
}

} // namespace juce
