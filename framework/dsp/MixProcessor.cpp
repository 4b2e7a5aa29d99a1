/*
 * Blends the dry input into the processed output sample by sample with a smoothed mix. The target
 * that setMix() stores from any thread is copied into the smoother at prepare and at the start of
 * each block, so only the processing thread touches the smoother.
 */
#include "MixProcessor.h"

namespace VDQ
{

MixProcessor::MixProcessor() = default;

MixProcessor::~MixProcessor() = default;

void MixProcessor::applyPendingTarget() noexcept
{
    mix.setTargetValue (targetMix.load());
}

void MixProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    applyPendingTarget();
    // JUCE's reset also jumps the current value to the target, so a prepared mixer starts at the
    // pending mix without a ramp.
    mix.reset (sampleRate, (double) rampTime);
}

void MixProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    applyPendingTarget();

    const auto currentMode = mode.load();
    const auto channels = juce::jmin (numInputChannels, numOutputChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        // In any other mode both gains stay 0, and the smoother is not advanced.
        auto dryGain = 0.0f, wetGain = 0.0f;

        if (currentMode == linear)
        {
            wetGain = mix.getNextValue();
            dryGain = 1.0f - wetGain;
        }
        else if (currentMode == equalGain)
        {
            const auto m = mix.getNextValue();
            // At m = 0.25 the wet gain is 0.5 and the dry gain 1; at m = 0.5 both are 1.
            wetGain = 2.0f * juce::jmin (m, 0.5f);
            dryGain = 2.0f * juce::jmin (1.0f - m, 0.5f);
        }

        for (int c = 0; c < channels; ++c)
            output[c][i] = dryGain * input[c][i] + wetGain * output[c][i];

        // These outputs have no input channel to take a dry signal from, so they get only the wet
        // gain.
        for (int c = channels; c < numOutputChannels; ++c)
            output[c][i] *= wetGain;
    }
}

} // namespace VDQ
