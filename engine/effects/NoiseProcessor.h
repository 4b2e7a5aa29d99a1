#pragma once

#include "ErosionProcessor.h"

namespace halvorand
{

/** The noise stage: a container that runs its erosion stage. */
class NoiseProcessor : public juce::VDQProcessorBase
{
public:
    NoiseProcessor();
    ~NoiseProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** The delay that the stage adds at the prepared rate, in samples (see ErosionProcessor). */
    int getLatencySamples() const noexcept              { return erosion.getLatencySamples(); }

    ErosionProcessor& getErosion() noexcept             { return erosion; }
    const ErosionProcessor& getErosion() const noexcept { return erosion; }
    // clang-format on

private:
    ErosionProcessor erosion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseProcessor)
};

} // namespace halvorand
