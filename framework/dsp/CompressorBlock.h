#pragma once

#include "framework/dsp/CompressorSidechain.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ap::dsp
{

/** The compressor block: input gain, optional pre-processing, side chain, mix and gain floor,
    gain stage, output gain, optional automatic make-up and a side-chain listen mode. */
class Compressor : public juce::VDQProcessorBase
{
public:
    Compressor();
    ~Compressor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** Works in place on the output buffers. With the external side chain set, channel i of the
        detector reads side-chain channel i where it exists and is silent otherwise. */
    void processWithSidechain (float** input, float** output, float** sidechain, int numSamples,
                               int numInputChannels, int numOutputChannels, int numSidechainChannels) override;

    virtual void setThreshold (float decibels);

    /** The make-up gain in dB that the automatic make-up would add. */
    virtual float autoMakeupGain() = 0;

    // Settings (linear gains ramp over 10 ms once prepared; a non-finite value is ignored).
    void setInputGain (float linearGain) noexcept;
    void setOutputGain (float linearGain) noexcept;
    void setMix (float wetAmount) noexcept;

    // clang-format off
    /** Limits the gain reduction to the range in dB (-1 = no limit). */
    void setRange (float rangeDb) noexcept                  { range = rangeDb; }
    void setListen (bool shouldListen) noexcept             { listen = shouldListen; }
    void setAutoMakeup (bool shouldMakeUp, float amount = 1.0f) noexcept { autoMakeup = shouldMakeUp; makeupAmount = amount; }

    /** 0: feed-forward (the block itself is the side chain); any other value: feedback (the
        previous block's output is). */
    void setSidechainMode (int mode) noexcept               { sidechainMode = mode; }
    void setExternalSidechain (bool useExternal) noexcept   { externalSidechain = useExternal; }

    /** Runs on the block after the input gain (owned; prepared with the compressor). */
    void setPreProcessor (std::unique_ptr<juce::VDQProcessorBase> newPreProcessor);
    void setGainStage (std::unique_ptr<CompressorGainStageBase> newGainStage);

    /** The deepest gain change of channel 0 in the last block, in dB (>= -100). Any thread. */
    float getGainReductionDecibels() const noexcept         { return meter.load(); }
    // clang-format on

    /** The gains of the last block (as applied). */
    const juce::AudioBuffer<float>& getLastGains() const noexcept { return gainsCopy; }

    // clang-format off
    CompressorSidechain& getSidechain() noexcept            { return sidechain; }
    CompressorGainComputer& getGainComputer() noexcept      { return sidechain.getGainComputer(); }
    // clang-format on

protected:
    bool listen = false;
    bool autoMakeup = false;
    float makeupAmount = 1.0f;
    float range = -1.0f;
    std::atomic<float> meter { 0.0f };
    int sidechainMode = 0;
    bool externalSidechain = false;
    juce::LinearSmoothedValue<float> inputGain { 1.0f }, outputGain { 1.0f }, mix { 1.0f };
    CompressorSidechain sidechain;
    std::unique_ptr<juce::VDQProcessorBase> preProcessor;
    std::unique_ptr<CompressorGainStageBase> gainStage;

private:
    void allocateBuffers (int channels, int samples);
    void processPiece (float** input, float** output, float** sidechainChannels, int numSamples,
                       int numInputChannels, int numChannels, int numSidechainChannels) noexcept;
    void fillSidechain (float** output, float** sidechainChannels, int numSamples, int numChannels,
                        int numSidechainChannels) noexcept;
    void applyMixAndRange (int numChannels, int numSamples) noexcept;
    void updateMeter (int numSamples) noexcept;
    void listenToMonitor (float** output, int numSamples, int numChannels) noexcept;

    juce::AudioBuffer<float> sidechainBuffer, gains, gainsCopy, previousOutput;
    int lastBlockLength = 0;

    // Channel pointers of one piece of a long block, sized with the buffers.
    std::vector<float*> inputPiece, outputPiece, sidechainPiece;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Compressor)
};

} // namespace ap::dsp
