#pragma once

#include "framework/dsp/CompressorParts.h"

#include <memory>
#include <vector>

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

} // namespace ap::dsp
