#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace VDQ
{

/**
    A smoothed gain in decibels.

    setGainDecibels() may be called from any thread: the new target is published atomically and
    picked up by the next prepare or at the start of the next block, so the smoothers are only
    ever touched by the thread that prepares and processes. Unprepared, a new gain applies at
    once; prepared, it ramps over floor(ramp time x sample rate) samples.
*/
class GainProcessor : public juce::VDQProcessorBase
{
public:
    GainProcessor();
    ~GainProcessor() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    void setGainDecibels (float decibels) noexcept;
    // clang-format off
    float getGainDecibels() const noexcept        { return targetDecibels.load(); }

    /** How much of the gain change is applied: the factor is (g - 1) x amount + 1. */
    void setAmount (float newAmount) noexcept     { amount.store (newAmount); }
    // clang-format on

    /** Ramps in decibels instead of linearly. */
    void setSmoothInDecibels (bool shouldSmoothInDecibels) noexcept { smoothInDecibels.store (shouldSmoothInDecibels); }

    /** Takes effect at the next prepare. */
    void setRampTime (float seconds) noexcept { rampTime = seconds; }

    /** The linear gain that a level in decibels gives: 0 at or below -100 dB. */
    static float decibelsToGain (float decibels) noexcept;

private:
    void applyPendingTarget() noexcept;
    void resetSmoothers() noexcept;

    float rampTime = 0.01f;
    std::atomic<float> amount { 1.0f };
    std::atomic<bool> smoothInDecibels { false };
    juce::LinearSmoothedValue<float> linearGain { 1.0f };
    juce::LinearSmoothedValue<float> decibelGain { 0.0f };

    std::atomic<float> targetDecibels { 0.0f };
    float appliedDecibels = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainProcessor)
};

} // namespace VDQ
