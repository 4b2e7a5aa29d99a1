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

#include <array>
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
        the path is taken: the file now plays, or it is not there yet or this user may not read
        it yet, and its path is kept (the sound's refusal then says which). A path that must not
        be opened, or a file that is refused, leaves everything as it is but the refusal. */
    bool setSample (juce::String path);

    //==============================================================================
    // The engine's parameters, each in the units and range of its parameter (see
    // ParameterLayout): the formula that gives a value its meaning lives here, next to the stage
    // it drives. Any thread, the audio thread included: none allocates or takes a lock.

    void setDrive (float percent) noexcept;
    void setPush (float percent) noexcept;
    void setOutputLevel (float decibels) noexcept;

    /** 0..2, truncated: the stereoizer's mode. */
    void setWidthMode (float index) noexcept;
    /** -100..100: the width stage's 0..100. */
    void setWidth (float percent) noexcept;
    void setWidthTone (float percent) noexcept;

    /** 0.1..2.5: the noise band's Q, from 20 (narrow) down to 0.3 (wide). */
    void setNoiseWidth (float noiseWidth) noexcept;
    /** 0..100: how far the noise moves the read position (a depth of 0..0.1). */
    void setNoiseAmount (float amount) noexcept;
    /** The noise band's centre in hertz. */
    void setNoiseFrequency (float hertz) noexcept;

    /** 0..5, truncated: the filter type of the voices and of the engine's filter block.
        Returns the type as set. */
    int setFilterType (float index) noexcept;
    /** The cutoff of the voices' filters, the test sampler's and the engine's filter block. */
    void setFilterCutoff (float hertz) noexcept;
    void setFilterResonance (float q) noexcept;

    /** The envelope setting that each envelope parameter drives. */
    struct EnvelopeParameter
    {
        const juce::String& id;
        SamplerEngine::Envelope envelope;
        SamplerEngine::EnvelopeStage stage;
    };

    static const std::array<EnvelopeParameter, 21>& getEnvelopeParameters();

    /** Audio thread: appends the block to the scope ring. */
    void pushScopeSamples (float** data, int numSamples, int numDataChannels) noexcept;

    // clang-format off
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
    // clang-format on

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
