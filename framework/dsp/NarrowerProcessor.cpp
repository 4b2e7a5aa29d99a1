/*
 * Narrows a stereo pair sample by sample. The amount is read from an atomic and ramped by a
 * smoother, which prepare sizes to the sample rate and sets straight to the current amount.
 */
#include "NarrowerProcessor.h"

#include <cmath>

namespace VDQ
{

NarrowerProcessor::NarrowerProcessor() = default;

NarrowerProcessor::~NarrowerProcessor() = default;

void NarrowerProcessor::setAmount (float newAmount) noexcept
{
    // NaN and infinity leave the stored amount as it was.
    if (std::isfinite (newAmount))
        amount.store (juce::jlimit (0.0f, 1.0f, newAmount));
}

void NarrowerProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    // The float ramp time is widened before the multiplication: 2400 steps at 48 kHz.
    rampSteps = (int) std::floor (spec.sampleRate * (double) 0.05f);
    smoother.reset (rampSteps);
    // Sets the smoother to the current amount, so no ramp follows a prepare.
    smoother.setCurrentAndTargetValue (amount.load());
}

void NarrowerProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    // A new ramp starts only when the amount has changed.
    if (const auto target = amount.load(); target != smoother.getTargetValue())
        smoother.setTargetValue (target);

    if (numOutputChannels != 2)
    {
        // Moves the ramp on by the block, so a later stereo block finds it where it would have
        // been.
        smoother.skip (numSamples);
        return;
    }

    auto* left = output[0];
    auto* right = output[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto c = smoother.getNextValue();
        // At c = 0, k = 1 and the pair is unchanged; at c = 1, k = 0.5 and both sides become (L +
        // R) / 2.
        const auto k = (1.0f - c) * 0.5f + 0.5f;
        const auto l = left[i], r = right[i];

        left[i] = (l + c * r) * k;
        right[i] = (r + c * l) * k;
    }
}

} // namespace VDQ
