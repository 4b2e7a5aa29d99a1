#pragma once

#include "engine/effects/BrazovHeatProcessor.h"
#include "engine/effects/DigitalProcessor.h"
#include "engine/sampler/FilterProcessor.h"
#include "engine/effects/NoiseProcessor.h"
#include "engine/sampler/SamplerEngine.h"
#include "ScopeRing.h"
#include "engine/effects/WidthProcessor_V2.h"

#include "framework/core/VDQProcessorBase.h"
#include "framework/dsp/GainProcessor.h"

#include <functional>

/**
    The instrument's engine: one processing block that owns the sampler and runs the fixed
    effect chain in place over the block that the synthesiser has rendered:
    heat -> push -> width -> scope copy -> noise -> gain.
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
    void bypassFadeFinished() override;

    /** Resolves a sample path (see resolveSamplePath) and loads the file it names. True when
        the path is taken: the file now plays, or it is not there yet and its path is kept. A
        path that must not be opened, or a file that is refused, leaves everything as it is. */
    bool setSample (juce::String path);

    /** The cutoff of the voices' filters and of the engine's own filter block. Any thread. */
    void setFilterCutoff (float hertz) noexcept;

    /** Audio thread: appends the block to the scope ring. */
    void pushScopeSamples (float** data, int numSamples, int numDataChannels) noexcept;

    /** For the editor: a copy of the two-channel scope ring. */
    void copyScope (juce::AudioBuffer<float>& destination) const   { scopeBuffer.copyTo (destination); }

    SamplerEngine& getSamplerEngine() noexcept                       { return samplerEngine; }
    const SamplerEngine& getSamplerEngine() const noexcept           { return samplerEngine; }
    VDQ::GainProcessor& getOutputGain() noexcept                     { return outputGain; }
    halvorand::dsp::DigitalProcessor& getPush() noexcept             { return push; }
    halvorand::BrazovHeatProcessor& getHeat() noexcept               { return heat; }
    halvorand::WidthProcessor_V2& getWidth() noexcept                { return width; }
    halvorand::FilterProcessor& getFilter() noexcept                 { return filter; }
    halvorand::NoiseProcessor& getNoise() noexcept                   { return noise; }

    /** The default sample, below the factory samples. */
    static constexpr const char* defaultSamplePath = "808s - Long/Vornalis - 808 Halves (C).wav";

    /** Receives a copy of every rendering of the sample, on the thread that rendered it. */
    std::function<void (juce::AudioBuffer<float>)> onSampleRendered;

private:
    SamplerEngine samplerEngine;
    VDQ::GainProcessor outputGain;
    halvorand::dsp::DigitalProcessor push;
    halvorand::BrazovHeatProcessor heat;
    halvorand::WidthProcessor_V2 width;
    halvorand::FilterProcessor filter; // kept in step with the filter parameters, never run
    halvorand::NoiseProcessor noise;
    halvorand::ScopeRing scopeBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorandProcessor)
};
