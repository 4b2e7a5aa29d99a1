#pragma once

#include "framework/dsp/VDQStereoizerProcessor.h"

#include <atomic>

namespace halvorand
{

/** The width stage: widens above the middle of its range and narrows below it. Until the
    stereoizer and narrower exist it passes the signal through. */
class WidthProcessor_V2 : public juce::VDQProcessorBase
{
public:
    WidthProcessor_V2();
    ~WidthProcessor_V2() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** Width 0..100; 50 is the middle (neither wider nor narrower). Any thread. */
    void setWidth (float newWidth) noexcept   { width.store (newWidth); }
    float getWidth() const noexcept           { return width.load(); }

    VDQStereoizerProcessor& getStereoizer() noexcept             { return stereoizer; }
    const VDQStereoizerProcessor& getStereoizer() const noexcept { return stereoizer; }
    // clang-format on

private:
    std::atomic<float> width { 50.0f };
    VDQStereoizerProcessor stereoizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthProcessor_V2)
};

} // namespace halvorand
