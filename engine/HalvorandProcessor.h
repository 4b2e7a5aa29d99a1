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

    /** The sample every instance starts with, below the factory samples folder. */
    static constexpr const char* defaultSamplePath = "808s - Long/Vornalis - 808 Halves (C).wav";

    /** Receives a copy of every rendering of the sample, on the thread that rendered it. */
    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

    SamplerEngine& getSamplerEngine() noexcept { return samplerEngine; }
    const SamplerEngine& getSamplerEngine() const noexcept { return samplerEngine; }

private:
    SamplerEngine samplerEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorandProcessor)
};
