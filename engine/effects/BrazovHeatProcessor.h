#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

namespace halvorand
{

/** The saturation stage ("Drive"). Until its curves exist it passes the signal through. */
class BrazovHeatProcessor : public juce::VDQProcessorBase
{
public:
    BrazovHeatProcessor();
    ~BrazovHeatProcessor() override;

    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** Drive in percent, 0..100. Any thread. */
    void setDrive (float newDrive) noexcept   { drive.store (newDrive); }
    float getDrive() const noexcept           { return drive.load(); }
    // clang-format on

private:
    std::atomic<float> drive { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrazovHeatProcessor)
};

} // namespace halvorand
