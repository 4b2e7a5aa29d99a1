#pragma once

#include "framework/dsp/CompressorParts.h"

#include <atomic>
#include <memory>
#include <vector>

/**
    The framework's modular feed-forward compressor.

        side chain -> gain (smoothed) -> optional filter -> monitor copy -> peak or RMS detection
                   -> stereo link (maximum) -> gain computer: level in dB over a smoothed threshold
                   -> curve -> optional gain smoothing -> envelope -> optional extra stage
                   -> linear gain (between -100 dB = 0 and +100 dB)

    Thread contract: every part belongs to the thread that processes the compressor; settings
    are written before prepare or on that thread (an owner that takes settings from other
    threads hands them over itself). Only the gain-reduction meter may be read from anywhere.
    prepare() sizes every buffer; processing allocates nothing, takes no lock, and runs a block
    longer than the prepared maximum in pieces.
*/
namespace ap::dsp
{

/** Turns the detector signal into per-sample gains, through a smoothed threshold, the curve, the
    envelope and an optional gain smoothing and extra stage. */
class CompressorGainComputer : public juce::VDQProcessorBase
{
public:
    CompressorGainComputer();
    ~CompressorGainComputer() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;

    /** The threshold in dB; a change ramps over 10 ms once prepared. A non-finite value is
        ignored. */
    void setThreshold (float decibels) noexcept;

    /** The threshold that the next sample of the channel uses. */
    float getCurrentThreshold (int channel = 0) const noexcept;
    // clang-format off
    float getTargetThreshold() const noexcept       { return thresholds.front().getTargetValue(); }
    // clang-format on

    /** A one-pole mean-square smoothing of the gain reduction; 0 or less switches it off. */
    void setGainSmoothingTime (float ms) noexcept;

    /** Replace a part (the old one is deleted); a part that is also a processing block is
        prepared at once with this computer's settings. Not while processing. */
    void setCurve (std::unique_ptr<GainComputerCurve> newCurve);
    void setEnvelope (std::unique_ptr<EnvelopeBase> newEnvelope);
    void setExtraStage (std::unique_ptr<GainComputerStage> newStage);

    // clang-format off
    GainComputerCurve* getCurve() const noexcept    { return curve.get(); }
    EnvelopeBase* getEnvelope() const noexcept      { return envelope.get(); }
    // clang-format on

    /** Detector levels (linear, one channel per audio channel) to linear gains. */
    void computeGains (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& gains,
                       int numChannels, int numSamples) noexcept;

    /** 20 log10 (x), -100 for x <= 0 and floored at -100 (a NaN reads as -100). */
    static float levelDecibels (float x) noexcept;

    /** The linear gain of a gain reduction in dB: 0 at or below -100 dB, and no more than
        +100 dB, so that no setting turns a finite signal into infinity; exactly 1 for no
        reduction. 10^(dB / 20) comes from 2^(dB / 20 x log2 (10)) through VDQ::Log2Exp2, within
        2 ulps of the exact power rounded to float, without a call to powf per sample. */
    static float gainFromReduction (float reductionDb) noexcept;

    /** Replaces each of the reductions (dB) with gainFromReduction() of it, in SSE2 lanes where
        JUCE uses them, bit for bit the same. Allocates nothing. */
    static void gainsFromReductions (float* reductionsDb, int numValues) noexcept;

    /** True when every gain that the last computeGains() gave is exactly 1 (as far as it
        knows without looking: false may still mean all 1). */
    // clang-format off
    bool gaveUnityGains() const noexcept            { return lastGainsUnity; }
    // clang-format on

    /** True when the next block's gains are all exactly 1 whatever the levels: a curve that
        changes nothing, an envelope at rest, no extra stage and no ramp or smoothing state
        still moving. */
    bool givesUnityGains (int channels) const noexcept;

    /** The highest detector level (linear) whose level in dB is sure to lie at or below
        the given one, whatever the rounding of log10f; NaN when no level is sure (at or below
        -99 dB, where the floor of -100 dB comes too close). */
    static float levelSurelyAtOrBelow (double decibels) noexcept;

private:
    /** True when the channel would be taken exactly the way of channel 0: the same levels,
        a curve that treats channels alike, thresholds and states that agree. */
    bool channelFollowsFirst (const juce::AudioBuffer<float>& detector, int channel, int numSamples) const noexcept;

    /** The gains of one channel through the standard curve and an envelope of the standard
        kind, at a threshold that stands still: the same arithmetic as the general loop, with
        the level in dB left out where the curve is sure to give 0. True when every gain
        came out exactly 1. */
    template <typename ChannelEnvelope>
    bool computeStandardGains (MultiChannelEnvelope<ChannelEnvelope>& channelEnvelopes, const float* in, float* out,
                               int channel, int numSamples) noexcept;
    void preparePart (juce::VDQProcessorBase* part);
    juce::dsp::ProcessSpec currentSpec() const noexcept;

    std::vector<juce::LinearSmoothedValue<float>> thresholds;
    bool lastGainsUnity = false;
    float gainSmoothingTime = 0.0f, gainSmoothingCoefficient = 0.0f;
    std::vector<float> gainSmoothingStates;

    std::unique_ptr<GainComputerCurve> curve;
    std::unique_ptr<EnvelopeBase> envelope;
    std::unique_ptr<GainComputerStage> extraStage;

    // The parts when they are exactly the framework's own (not a class derived from one),
    // whose arithmetic the standard loop works inline.
    ClassicGainComputerCurve* classicCurve = nullptr;
    StereoBasicEnvelope* basicEnvelope = nullptr;
    StereoAREnvelope* arEnvelope = nullptr;

    juce::VDQProcessorBase* curveBlock = nullptr;
    juce::VDQProcessorBase* envelopeBlock = nullptr;
    juce::VDQProcessorBase* extraStageBlock = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorGainComputer)
};

//==============================================================================
/** The side-chain path of the compressor: gain, filter, monitor, detection, stereo link and
    the gain computer. */
class CompressorSidechain : public juce::VDQProcessorBase
{
public:
    CompressorSidechain();
    ~CompressorSidechain() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;

    /** Turns the side-chain signal (changed in place) into the gains. */
    void processSidechain (juce::AudioBuffer<float>& sidechain, juce::AudioBuffer<float>& gains,
                           int channels, int numSamples) noexcept;

    /** Linear side-chain gain, ramped over 10 ms once prepared. */
    void setSidechainGain (float linearGain) noexcept;

    /** RMS detection with this window; 0 or less detects peaks. */
    void setRmsTime (float ms) noexcept;

    /** A filter in the side chain (owned; prepared with the side chain). Not while processing. */
    void setFilter (std::unique_ptr<juce::VDQProcessorBase> newFilter);

    // clang-format off
    /** The side-chain signal after gain and filter, of the last block: channels and length. */
    const juce::AudioBuffer<float>& getMonitor() const noexcept  { return monitor; }
    int getMonitorChannels() const noexcept                      { return monitorChannels; }
    int getMonitorSamples() const noexcept                       { return monitorSamples; }

    CompressorGainComputer& getGainComputer() noexcept             { return gainComputer; }
    const CompressorGainComputer& getGainComputer() const noexcept { return gainComputer; }
    // clang-format on

private:
    juce::LinearSmoothedValue<float> sidechainGain { 1.0f };
    std::unique_ptr<juce::VDQProcessorBase> filter;
    juce::AudioBuffer<float> monitor;
    int monitorChannels = 0, monitorSamples = 0;
    float rmsTime = 0.0f, rmsCoefficient = 0.0f, rmsState = 0.0f;
    CompressorGainComputer gainComputer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorSidechain)
};

//==============================================================================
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

//==============================================================================
/**
    The standard set: the classic threshold/ratio curve, a per-channel attack/release envelope
    with times in milliseconds and a VCA gain stage; attack 10 ms, release 100 ms, ratio 1:1.

    The envelope's coefficients are computed when setAttack() or setRelease() runs, at the rate
    the compressor was last prepared with (44.1 kHz before the first prepare).
*/
class BasicCompressor : public Compressor
{
public:
    BasicCompressor();
    ~BasicCompressor() override;

    float autoMakeupGain() override;

    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

    // clang-format off
    ClassicGainComputerCurve& getCurve() noexcept      { return *classicCurve; }
    StereoBasicEnvelope& getEnvelope() noexcept        { return *basicEnvelope; }
    // clang-format on

private:
    ClassicGainComputerCurve* classicCurve = nullptr;
    StereoBasicEnvelope* basicEnvelope = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicCompressor)
};

} // namespace ap::dsp
