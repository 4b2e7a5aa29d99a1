#pragma once

#include "SamplerEngine.h"

#include "framework/core/VDQProcessorBase.h"

/**
    The instrument's engine: one processing block that owns the sampler and runs the fixed
    effect chain in place over the block that the synthesiser has rendered.
*/
class HalvorandProcessor : public juce::VDQProcessorBase
{
public:
    HalvorandProcessor();
    ~HalvorandProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** Resolves a sample path (see resolveSamplePath) and loads the file it names. */
    void setSample (juce::String path);

    SamplerEngine& getSamplerEngine() noexcept { return samplerEngine; }

private:
    SamplerEngine samplerEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorandProcessor)
};
