#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <cmath>
#include <memory>
#include <vector>

/**
    The exchangeable parts of the framework's modular feed-forward compressor (Compressor.h):
    a gain-computer curve, an envelope that smooths the gain change in decibels, and a gain
    stage that applies the per-sample gains. Each part is also a processing block, so that its
    owner can prepare and reset it with the compressor.

    Every part belongs to the thread that processes its compressor: its settings are written
    before prepare or on that thread.
*/
namespace ap::dsp
{

/**
    The next state of a one-pole envelope follower: a NaN or infinity would stay for good and
    becomes 0; so does a state closer to 0 than 1e-15 (dB of gain change, or level). A
    follower that releases towards 0 otherwise creeps down into the range where each step
    underflows, and stays there: a change of (x - s) c too small for a float leaves s as it
    was. Nothing below 1e-15 changes a gain that is applied in float.
*/
inline float settledState (float state) noexcept
{
    if (! std::isfinite (state))
        return 0.0f;

    return state < -1.0e-15f || state > 1.0e-15f ? state : 0.0f;
}

/** Turns a level over the threshold (dB) into a gain reduction (dB, positive = quieter). */
class GainComputerCurve
{
public:
    virtual ~GainComputerCurve() = default;
    virtual float computeGain (int channel, float overDb) noexcept = 0;

    /** True when computeGain() gives 0 (or -0) for every finite level: the curve changes
        nothing, whatever comes in. A curve that cannot tell says false. */
    virtual bool changesNothing() const noexcept { return false; }

    /** True when computeGain() gives every channel the same for the same level. */
    virtual bool treatsChannelsAlike() const noexcept { return false; }
};

/** Smooths the gain reduction of each channel, sample by sample. */
class EnvelopeBase
{
public:
    virtual ~EnvelopeBase() = default;

    /** The level over the threshold that goes with the next sample; an envelope may use it. */
    virtual void setChannelState (int channel, float value) noexcept = 0;
    virtual float processSample (int channel, float x) noexcept = 0;

    /** True when every channel is at 0 and stays there while it is fed 0. An envelope that
        cannot tell says false. */
    virtual bool isAtRest() const noexcept { return false; }

    /** True when the two channels are in the same state with the same settings, so that the
        same input takes them along the same way. An envelope that cannot tell says false. */
    virtual bool channelsAgree (int, int) const noexcept { return false; }

    /** Puts a channel where another is (after both were fed the same while they agreed). */
    virtual void copyChannel (int, int) noexcept {}
};

/** Applies the gains (one channel of gains per audio channel) to the audio. */
class CompressorGainStageBase
{
public:
    virtual ~CompressorGainStageBase() = default;
    virtual void applyGain (juce::dsp::AudioBlock<float>& block, const juce::AudioBuffer<float>& gains) noexcept = 0;
};

/** An optional last step of the gain computer: gets the channel, the gain reduction and the
    level over the threshold, and returns the new gain reduction. */
class GainComputerStage
{
public:
    virtual ~GainComputerStage() = default;
    virtual float process (int channel, float gainDb, float overDb) noexcept = 0;
};

//==============================================================================
/**
    The classic threshold/ratio curve with a quadratic knee of width W around the threshold:
    0 below the knee, S x 0.5 (x + B)^2 / W inside it, S x x above it (B = W / 2).

    The slope S is the fraction of every decibel over the threshold that is taken away: a
    downward ratio R:1 (R >= 1) has S = 1 - 1/R, which setRatio() sets. A negative slope raises
    the gain above the threshold. Owners that give R another meaning write R and S directly.
*/
class ClassicGainComputerCurve : public GainComputerCurve,
                                 public juce::VDQProcessorBase
{
public:
    ClassicGainComputerCurve();
    ~ClassicGainComputerCurve() override;

    float computeGain (int channel, float overDb) noexcept override;

    /** A slope of 0 takes nothing from any level (knee or not). */
    bool changesNothing() const noexcept override { return slope == 0.0f; }
    bool treatsChannelsAlike() const noexcept override { return true; }

    /** A downward ratio R:1: S = 1 - 1/R (0 for R = 0). */
    void setRatio (float ratio) noexcept;

    /** The knee's whole width in dB (W; the half knee B follows). */
    void setKneeWidth (float widthDb) noexcept;

    float kneeWidth = 0.0f; // W
    float halfKnee = 0.0f;  // B
    float ratio = 1.0f;     // R
    float slope = 0.0f;     // S

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClassicGainComputerCurve)
};

//==============================================================================
/** Multiplies every channel of the block, sample by sample, by the gains' channel of the same
    index. */
class CompressorVCAGainStage : public CompressorGainStageBase,
                               public juce::VDQProcessorBase
{
public:
    CompressorVCAGainStage();
    ~CompressorVCAGainStage() override;

    void applyGain (juce::dsp::AudioBlock<float>& block, const juce::AudioBuffer<float>& gains) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorVCAGainStage)
};

//==============================================================================
/**
    A one-pole attack/release follower of one channel whose coefficients are computed when a
    time is set, from the sample rate the envelope holds at that moment: 1 - exp (-1 / (sr t)),
    or with the form flag 1 - 0.01^(1 / (sr t)). prepare() only takes the new rate; the
    coefficients follow it the next time a time is set. reset() clears the state.
*/
class BasicEnvelope : public juce::VDQProcessorBase
{
public:
    BasicEnvelope();
    ~BasicEnvelope() override;

    void reset() override;

    void setAttackTime (float ms) noexcept;
    void setReleaseTime (float ms) noexcept;

    // clang-format off
    /** The alternative form of the coefficient (reaches 99 % within the time); takes effect
        when the time is set again. */
    void setAttackForm (bool alternative) noexcept    { attackForm = alternative; }
    void setReleaseForm (bool alternative) noexcept   { releaseForm = alternative; }
    // clang-format on

    /** s = s + (x - s) c, with the attack coefficient when x is above s. */
    float next (float x) noexcept
    {
        state = settledState (state + (x - state) * (x - state > 0.0f ? attackCoefficient : releaseCoefficient));
        return state;
    }

    /** Takes over the other envelope's times, forms and coefficients (not its state). */
    void copySettingsFrom (const BasicEnvelope& other) noexcept;

    void setState (float newState) noexcept { state = newState; }

    // clang-format off
    float getAttackTime() const noexcept              { return attackTime; }
    float getReleaseTime() const noexcept             { return releaseTime; }
    float getAttackCoefficient() const noexcept       { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept      { return releaseCoefficient; }
    float getState() const noexcept                   { return state; }
    // clang-format on

    static float coefficientFor (double sampleRate, float ms, bool alternativeForm) noexcept;

private:
    float state = 0.0f;
    float attackCoefficient, releaseCoefficient;
    float attackTime = 10.0f, releaseTime = 100.0f;
    bool attackForm = false, releaseForm = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicEnvelope)
};

/** A one-pole attack/release follower of one channel with times in seconds, whose coefficients
    are recomputed by prepare() for the new rate. Its reset() leaves the state. */
class AREnvelope : public juce::VDQProcessorBase
{
public:
    AREnvelope();
    ~AREnvelope() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    using juce::VDQProcessorBase::prepare;

    void setAttackTime (float seconds) noexcept;
    void setReleaseTime (float seconds) noexcept;

    float next (float x) noexcept
    {
        state = settledState (state + (x - state) * (x - state > 0.0f ? attackCoefficient : releaseCoefficient));
        return state;
    }

    void copySettingsFrom (const AREnvelope& other) noexcept;

    void setState (float newState) noexcept { state = newState; }

    // clang-format off
    float getAttackCoefficient() const noexcept       { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept      { return releaseCoefficient; }
    float getState() const noexcept                   { return state; }
    // clang-format on

private:
    void updateCoefficients() noexcept;

    float state = 0.0f;
    float attackTime = 0.01f, releaseTime = 0.1f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AREnvelope)
};

//==============================================================================
/**
    A per-channel envelope for the compressor: one channel envelope per prepared channel (two
    before the first prepare). prepare() and reset() forward to every channel envelope.
*/
template <typename ChannelEnvelope>
class MultiChannelEnvelope : public EnvelopeBase,
                             public juce::VDQProcessorBase
{
public:
    MultiChannelEnvelope()
    {
        // Driven through processSample(), never faded through processBlock().
        setRunsSampleBySample (true);
        channels.push_back (std::make_unique<ChannelEnvelope>());
        channels.push_back (std::make_unique<ChannelEnvelope>());
        values.resize (2, 0.0f);
    }

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        juce::VDQProcessorBase::prepare (spec);

        // More channels than before get envelopes set up like the first.
        while (channels.size() < (size_t) spec.numChannels)
        {
            channels.push_back (std::make_unique<ChannelEnvelope>());
            channels.back()->copySettingsFrom (*channels.front());
        }

        values.resize (channels.size(), 0.0f);

        for (auto& channel : channels)
            channel->prepare (spec);
    }

    using juce::VDQProcessorBase::prepare;

    void reset() override
    {
        juce::VDQProcessorBase::reset();

        for (auto& channel : channels)
            channel->reset();
    }

    void setChannelState (int channel, float value) noexcept override
    {
        if (juce::isPositiveAndBelow (channel, (int) values.size()))
            values[(size_t) channel] = value;
    }

    float processSample (int channel, float x) noexcept override
    {
        jassert (juce::isPositiveAndBelow (channel, (int) channels.size()));
        return channels[(size_t) channel]->next (x);
    }

    bool isAtRest() const noexcept override
    {
        for (const auto& channel : channels)
            if (channel->getState() != 0.0f)
                return false;

        return true;
    }

    bool channelsAgree (int a, int b) const noexcept override
    {
        if (! juce::isPositiveAndBelow (a, (int) channels.size()) || ! juce::isPositiveAndBelow (b, (int) channels.size()))
            return false;

        const auto& x = *channels[(size_t) a];
        const auto& y = *channels[(size_t) b];
        return x.getState() == y.getState() && x.getAttackCoefficient() == y.getAttackCoefficient()
               && x.getReleaseCoefficient() == y.getReleaseCoefficient();
    }

    void copyChannel (int from, int to) noexcept override
    {
        if (! juce::isPositiveAndBelow (from, (int) channels.size()) || ! juce::isPositiveAndBelow (to, (int) channels.size()))
            return;

        channels[(size_t) to]->setState (channels[(size_t) from]->getState());
        values[(size_t) to] = values[(size_t) from];
    }

    using juce::VDQProcessorBase::processSample;

    // clang-format off
    int getNumChannelEnvelopes() const noexcept                 { return (int) channels.size(); }
    ChannelEnvelope& getChannelEnvelope (int index) noexcept    { return *channels[(size_t) index]; }
    // clang-format on

private:
    std::vector<std::unique_ptr<ChannelEnvelope>> channels;
    std::vector<float> values;
};

/** The compressor's default envelope: attack/release in seconds, following the rate at prepare. */
class StereoAREnvelope : public MultiChannelEnvelope<AREnvelope>
{
public:
    StereoAREnvelope();
    ~StereoAREnvelope() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAREnvelope)
};

/** The basic compressor's envelope: attack/release in milliseconds, coefficients baked in when
    the times are set. */
class StereoBasicEnvelope : public MultiChannelEnvelope<BasicEnvelope>
{
public:
    StereoBasicEnvelope();
    ~StereoBasicEnvelope() override;

    /** Every channel envelope. */
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoBasicEnvelope)
};

} // namespace ap::dsp
