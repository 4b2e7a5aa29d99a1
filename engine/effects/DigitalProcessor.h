#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace halvorand::dsp
{

/** The push stage (upward and downward compression). Until its compressors exist it passes the
    signal through. */
class DigitalProcessor : public juce::VDQProcessorBase
{
public:
    DigitalProcessor();
    ~DigitalProcessor() override;

    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** Push in percent, 0..100. Any thread. */
    void setPush (float newPush) noexcept   { push.store (newPush); }
    float getPush() const noexcept          { return push.load(); }
    // clang-format on

private:
    std::atomic<float> push { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalProcessor)
};

} // namespace halvorand::dsp
