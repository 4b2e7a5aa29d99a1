#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <atomic>

/** The stereoizer of the width stage. Until its side-signal network exists it passes the
    signal through. */
class VDQStereoizerProcessor : public juce::VDQProcessorBase
{
public:
    VDQStereoizerProcessor();
    ~VDQStereoizerProcessor() override;

    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** Mode 0..2 ("Mode I" to "Mode III"). Any thread. */
    void setMode (int newMode) noexcept     { mode.store (newMode); }
    int getMode() const noexcept            { return mode.load(); }

    /** Tone in percent, 0..100. Any thread. */
    void setTone (float newTone) noexcept   { tone.store (newTone); }
    float getTone() const noexcept          { return tone.load(); }
    // clang-format on

private:
    std::atomic<int> mode { 0 };
    std::atomic<float> tone { 50.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQStereoizerProcessor)
};
