#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace VDQ
{

/**
    Narrows a stereo image by feeding each channel with the other: amount 0 leaves the pair
    untouched, 1 makes it mono. With amount c and k = (1 - c) / 2 + 1/2:
        left  = (L + c R) k
        right = (R + c L) k
    so at 0.5 a signal only in the left channel comes out with the right at half its level.
    A buffer that is not two channels passes unchanged.

    setAmount() may be called from any thread: the target is published atomically and taken at
    the start of the next block (or by the next prepare). Unprepared, a new amount applies at
    once; prepared, it ramps over floor(0.05 s x sample rate) samples.
*/
class NarrowerProcessor : public juce::VDQProcessorBase
{
public:
    NarrowerProcessor();
    ~NarrowerProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** 0..1 (held inside that range; a value that is not a number is ignored). Any thread. */
    void setAmount (float newAmount) noexcept;
    // clang-format off
    float getAmount() const noexcept                { return amount.load(); }

    /** Processing state, for inspection between blocks on the processing thread. */
    float getSmoothedAmount() const noexcept        { return smoother.getCurrentValue(); }
    int getAmountRampSteps() const noexcept         { return rampSteps; }
    // clang-format on

private:
    std::atomic<float> amount { 0.0f };
    juce::LinearSmoothedValue<float> smoother { 0.0f };
    int rampSteps = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NarrowerProcessor)
};

} // namespace VDQ
