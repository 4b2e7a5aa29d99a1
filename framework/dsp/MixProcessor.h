#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace VDQ
{

/**
    A smoothed dry/wet mix. process() takes the dry signal as its input and the wet signal,
    already processed in place, as its output.

    Mode 0 is a linear crossfade (a mix outside 0..1 extrapolates), mode 1 equal-gain (both
    paths at full level in the middle); any other mode silences both paths. setMix() may be
    called from any thread; the target is picked up by the next prepare or block.
*/
class MixProcessor : public juce::VDQProcessorBase
{
public:
    enum Mode : int
    {
        linear = 0,
        equalGain = 1
    };

    MixProcessor();
    ~MixProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    void setMix (float newMix) noexcept        { targetMix.store (newMix); }
    float getMix() const noexcept              { return targetMix.load(); }

    void setMode (int newMode) noexcept        { mode.store (newMode); }
    int getMode() const noexcept               { return mode.load(); }

    /** Takes effect at the next prepare. */
    void setRampTime (float seconds) noexcept  { rampTime = seconds; }
    // clang-format on

private:
    void applyPendingTarget() noexcept;

    float rampTime = 0.05f;
    std::atomic<int> mode { linear };
    juce::LinearSmoothedValue<float> mix { 1.0f };
    std::atomic<float> targetMix { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixProcessor)
};

} // namespace VDQ
