#pragma once

#include "framework/dsp/NarrowerProcessor.h"
#include "framework/dsp/VDQStereoizerProcessor.h"

#include <atomic>

namespace halvorand
{

/**
    The width stage ("Width"): from the middle of its range upwards it widens with the
    stereoizer, below the middle it narrows towards mono with the narrower. Crossing the middle
    swaps the two blocks with their 10 ms crossfades; during the fades both may contribute.

    Width w, 0..100 (the parameter's -100..100 % mapped by (x + 100) / 2):
        w >= 50: stereoizer amount (w - 50) x 2 (0 at the middle: the audio passes unchanged);
        w <  50: narrower amount 1 - w / 50 (1 at w = 0: mono).

    setWidth() may be called from any thread (see the blocks' thread contracts).
*/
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

    /** Width 0..100; 50 is the middle (neither wider nor narrower). A value that is not a
        number changes nothing. Any thread. */
    void setWidth (float newWidth) noexcept;
    // clang-format off
    float getWidth() const noexcept           { return width.load(); }

    /** True while the stereoizer side is selected (width at or above the middle). */
    bool isWidening() const noexcept          { return widening.load(); }

    VDQStereoizerProcessor& getStereoizer() noexcept             { return stereoizer; }
    const VDQStereoizerProcessor& getStereoizer() const noexcept { return stereoizer; }
    VDQ::NarrowerProcessor& getNarrower() noexcept               { return narrower; }
    const VDQ::NarrowerProcessor& getNarrower() const noexcept   { return narrower; }
    // clang-format on

private:
    std::atomic<float> width { 50.0f };
    std::atomic<bool> widening { true };
    VDQStereoizerProcessor stereoizer;
    VDQ::NarrowerProcessor narrower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthProcessor_V2)
};

} // namespace halvorand
