#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace brolk::test
{

/**
    The framework's BasicCompressor as the Push stage and most owners run it (feed-forward from
    its own input, peak detection, the stereo link, a mix of 1, no range, make-up, input or
    output gain), written out sample by sample with the decibels-to-gain it had when it called
    powf: std::pow (10.0f, min (dB, 100) x 0.05f), 1 for no change and 0 at or below -100 dB.

    The level in dB over the threshold (ramped over 10 ms after a change), the classic curve
    with its knee, the attack/release follower that settles at 1e-15 and the gain.
*/
struct PlainCompressor
{
    /** The follower's coefficients as the compressor's envelope holds them (they depend on
        when its times were set). */
    PlainCompressor (double rate, float thresholdDb, float slopeToUse, float kneeDb, float attackCoefficient, float releaseCoefficient)
        : slope (slopeToUse),
          knee (kneeDb),
          halfKnee (kneeDb * 0.5f),
          attack (attackCoefficient),
          release (releaseCoefficient)
    {
        threshold.reset ((int) std::floor (rate * (double) 0.01f));
        threshold.setCurrentAndTargetValue (thresholdDb);
    }

    void setThreshold (float decibels) { threshold.setTargetValue (decibels); }

    /** The old gain of a gain reduction in dB. */
    static float gainFromReduction (float reduction)
    {
        if (reduction == 0.0f)
            return 1.0f;

        const auto decibels = -reduction;
        return decibels > -100.0f ? std::pow (10.0f, juce::jmin (decibels, 100.0f) * 0.05f) : 0.0f;
    }

    float gainOf (float level)
    {
        const auto levelDb = level > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
        const auto over = levelDb - threshold.getNextValue();

        auto reduction = slope * over;

        if (over <= -halfKnee)
            reduction = 0.0f;
        else if (over <= halfKnee && knee > 0.0f)
            reduction = slope * 0.5f * (over + halfKnee) * (over + halfKnee) / knee;

        const auto step = reduction - state;
        state += step * (step > 0.0f ? attack : release);

        if (! std::isfinite (state) || (state >= -1.0e-15f && state <= 1.0e-15f))
            state = 0.0f;

        deepestReduction = juce::jmax (deepestReduction, state);

        // Through a mix of 1.
        return 1.0f + (gainFromReduction (state) - 1.0f);
    }

    void processBlock (float** channels, float**, int numSamples, int numChannels, int)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto level = 0.0f;

            for (int c = 0; c < numChannels; ++c)
                level = juce::jmax (level, std::abs (channels[c][i]));

            const auto gain = gainOf (level);

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= gain;
        }
    }

    const float slope, knee, halfKnee, attack, release;
    juce::LinearSmoothedValue<float> threshold;
    float state = 0.0f;

    /** The largest gain reduction so far, in dB: whether the compressor had work to do. */
    float deepestReduction = 0.0f;
};

/** The peak difference between two renderings relative to the peak of the second, in dB. */
inline double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto difference = 0.0, peak = 0.0;

    for (int c = 0; c < a.getNumChannels(); ++c)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            difference = std::max (difference, std::abs ((double) a.getSample (c, i) - (double) b.getSample (c, i)));
            peak = std::max (peak, std::abs ((double) b.getSample (c, i)));
        }
    }

    return difference == 0.0 ? -1000.0 : 20.0 * std::log10 (difference / peak);
}

} // namespace brolk::test
