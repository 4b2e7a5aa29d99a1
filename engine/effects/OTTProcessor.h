#pragma once

#include "engine/effects/ThreeBandMultibandProcessor.h"
#include "engine/effects/WidebandOTTProcessor.h"
#include "framework/dsp/GainProcessor.h"
#include "framework/dsp/MixProcessor.h"

namespace halvorand::dsp
{

/** The three-band crossover with an upward/downward compressor on each band. */
class MultibandOTTProcessor : public ThreeBandMultibandProcessor
{
public:
    MultibandOTTProcessor();
    ~MultibandOTTProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using ThreeBandMultibandProcessor::prepare;
    void reset() override;

    void processBand1 (float** band, int numSamples, int channels) override;
    void processBand2 (float** band, int numSamples, int channels) override;
    void processBand3 (float** band, int numSamples, int channels) override;

    /** The compressor of band 0 (low), 1 (mid) or 2 (high). */
    WidebandOTTProcessor& getBand (int band) noexcept { return bandCompressors[(size_t) juce::jlimit (0, numBands - 1, band)]; }

private:
    std::array<WidebandOTTProcessor, numBands> bandCompressors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandOTTProcessor)
};

//==============================================================================
/**
    The three-band upward/downward compressor: input gain, the multiband stage, output gain,
    then a dry/wet mix with the input (50 ms ramp, linear; a mix above 1 extrapolates).

    Thread contract: settings before prepare or on the processing thread, except the gains
    and the mix, which the framework's gain and mix blocks take from any thread. prepare()
    sizes the dry copy; a longer block runs in pieces; two channels.
*/
class OTTProcessor : public juce::VDQProcessorBase
{
public:
    OTTProcessor();
    ~OTTProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** 0..1000: attack 1..100 ms and release 200..10000 ms on all three bands. */
    void setTime (float time) noexcept;

    // clang-format off
    /** The wet share (the dry signal is the stage's input). */
    void setMix (float mix) noexcept               { mixer.setMix (mix); }
    float getMix() const noexcept                  { return mixer.getMix(); }

    VDQ::GainProcessor& getInputGain() noexcept          { return inputGain; }
    VDQ::GainProcessor& getOutputGain() noexcept         { return outputGain; }
    MultibandOTTProcessor& getMultiband() noexcept       { return multiband; }
    // clang-format on

private:
    VDQ::GainProcessor inputGain, outputGain;
    VDQ::MixProcessor mixer;
    MultibandOTTProcessor multiband;
    juce::AudioBuffer<float> dry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OTTProcessor)
};

} // namespace halvorand::dsp
