#include "GainProcessor.h"

#include <cmath>

namespace VDQ
{

GainProcessor::GainProcessor() = default;

GainProcessor::~GainProcessor() = default;

float GainProcessor::decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

void GainProcessor::setGainDecibels (float decibels) noexcept
{
    targetDecibels.store (decibels);
}

void GainProcessor::applyPendingTarget() noexcept
{
    const auto decibels = targetDecibels.load();

    if (decibels == appliedDecibels)
        return;

    appliedDecibels = decibels;
    linearGain.setTargetValue (decibelsToGain (decibels));
    decibelGain.setTargetValue (decibels);
}

void GainProcessor::resetSmoothers() noexcept
{
    applyPendingTarget();

    // The float ramp time is widened before the multiplication (440 steps at 44.1 kHz).
    linearGain.reset (sampleRate, (double) rampTime);
    decibelGain.reset (sampleRate, (double) rampTime);
}

void GainProcessor::prepare (double newSampleRate, int newMaximumBlockSize)
{
    juce::VDQProcessorBase::prepare (newSampleRate, newMaximumBlockSize);
    resetSmoothers();
}

void GainProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The base forwards to prepare (rate, block size), which resets the smoothers.
    juce::VDQProcessorBase::prepare (spec);
}

void GainProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    applyPendingTarget();

    const auto depth = amount.load();
    const auto inDecibels = smoothInDecibels.load();
    auto& smoother = inDecibels ? decibelGain : linearGain;

    if (! smoother.isSmoothing())
    {
        // A steady gain: one factor for the block, as each sample would work it out.
        const auto gain = inDecibels ? decibelsToGain (decibelGain.getTargetValue()) : linearGain.getTargetValue();
        const auto factor = (gain - 1.0f) * depth + 1.0f;

        // Times 1 every sample stays as it is.
        if (factor != 1.0f)
            for (int c = 0; c < numOutputChannels; ++c)
                juce::FloatVectorOperations::multiply (output[c], factor, numSamples);

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = inDecibels ? decibelsToGain (decibelGain.getNextValue()) : linearGain.getNextValue();
        const auto factor = (gain - 1.0f) * depth + 1.0f;

        for (int c = 0; c < numOutputChannels; ++c)
            output[c][i] *= factor;
    }
}

} // namespace VDQ
