#pragma once

#include "engine/effects/LiftPower.h"
#include "framework/dsp/Compressor.h"

#include <limits>
#include <vector>

namespace halvorand::dsp
{

/**
    Upward and downward compression of the whole band, towards a threshold.

    Upward: a peak follower (attack/release ballistics) tracks every channel; a sample whose
    envelope e lies below the threshold T is lifted by (T / (e + 1e-6))^(1 - d), with d the
    channel's smoothed amount. Downward: an ap::dsp::BasicCompressor on the result, whose ratio
    follows the amount from 1:1 (amount 1) to 100:1 (amount 0).

    So amount 1 is neutral (the output equals the input sample for sample) and amount 0 pulls
    every sample to the threshold from below and holds it there from above.

    Thread contract: the setters belong to the thread that processes (or come before prepare);
    an owner that takes settings from other threads hands them over itself. prepare() sizes
    everything; processing allocates nothing.
*/
class WidebandOTTProcessor : public juce::VDQProcessorBase
{
public:
    WidebandOTTProcessor();
    ~WidebandOTTProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** 1 = neutral, 0 = full compression both ways. The upward part takes the amount clamped
        to 0..1 (ramped over 10 ms once prepared); the compressor gets the ratio
        R = amount x 0.99 + 0.01 as R:1 downwards above the threshold. A NaN is ignored. */
    void setAmount (float amount) noexcept;

    /** The follower's and the compressor's attack and release, in milliseconds. */
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

    /** The threshold of both parts, in dB (0 dB = full scale). */
    void setThreshold (float decibels) noexcept;

    // clang-format off
    float getThresholdDecibels() const noexcept      { return thresholdDecibels; }
    float getThresholdLinear() const noexcept        { return thresholdLinear; }
    float getAmount() const noexcept                 { return amounts.front().getTargetValue(); }

    ap::dsp::BasicCompressor& getCompressor() noexcept              { return compressor; }
    // clang-format on

    /** The upward gain of a sample with envelope e: (T / (e + 1e-6))^(1 - d) below T, else 1. */
    static float upwardGain (float threshold, float envelope, float amount) noexcept;

private:
    /**
        The upward part's peak follower, one state per channel: y = x + c (y - x) with
        x = |input| and c = exp (-2 pi 1000 / (rate t)), t the attack time when x lies above
        y and the release time otherwise, in ms (c = 0 below a microsecond). The ballistics of
        juce::dsp::BallisticsFilter in peak mode, worked out the same way; the stage keeps its
        own so that the step inlines into its loop.
    */
    struct PeakFollower
    {
        void prepare (double rate, int channels);
        void setAttackTime (float ms) noexcept;
        void setReleaseTime (float ms) noexcept;
        void reset (float value) noexcept;

        float processSample (int channel, float input) noexcept
        {
            const auto x = std::abs (input);
            auto& y = states[(size_t) channel];
            const auto c = x > y ? attackCoefficient : releaseCoefficient;
            y = x + c * (y - x);
            return y;
        }

        float coefficientFor (float ms) const noexcept;

        std::vector<float> states;
        double expFactor = 0.0;
        float attackTime = 1.0f, releaseTime = 100.0f;
        float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    };

    /** The upward part of one sample x (finite) with the follower's envelope e after it, at
        the exponent 1 - d of an amount d below 1. */
    static float liftedSample (float x, float e, float threshold, float exponent) noexcept
    {
        if (! (threshold > e))
            return x;

        const auto lift = liftOf (threshold / (e + 9.9999997e-07f), exponent);

        // After silence the follower lags an onset by its attack, and the full lift of the
        // quiet envelope would throw the first samples far over full scale (8 times at 48 kHz,
        // more at higher rates) before the downward part can react. The upward part lifts
        // towards the threshold and never past it.
        const auto magnitude = std::abs (x);
        return x * (magnitude * lift > threshold ? juce::jmax (1.0f, threshold / magnitude) : lift);
    }

    /** The largest base below infinity. */
    static constexpr float largestBase = std::numeric_limits<float>::max();

    /** base^exponent for the lift. x^1 is x itself (powf gives every finite positive float back
        unchanged). The base is never NaN (the threshold is a number, the envelope a finite
        level) and reaches infinity only at a threshold above about 650 dB: there the lift is
        infinite, as powf has it. */
    static float liftOf (float base, float exponent) noexcept
    {
        return exponent == 1.0f || ! (base <= largestBase) ? base : LiftPower::of (base, exponent);
    }

    // The block's paths, chosen by process() and liftEachChannel().

    /** Silence through a follower at rest: the block passes as it is and the follower stays. */
    static void passSilence (const float* const* input, float* const* output, int numSamples, int channels) noexcept;

    /** The upward part of a block that is not silence at rest, then the follower's return to
        rest once every channel has settled. */
    void liftUpwards (const float* const* input, float* const* output, int numSamples, int channels, bool steady) noexcept;

    /** A pair at amount 1 on both channels: only the follower moves, both channels side by side. */
    void followPair (const float* const* input, float* const* output, int numSamples) noexcept;

    /** Every channel on the path that its amount and input give it. */
    void liftEachChannel (const float* const* input, float* const* output, int numSamples, int channels, bool steady) noexcept;

    /** A channel that goes exactly the way of the first takes its output and its envelope. */
    void takeFirstChannel (float* const* output, int channel, int numSamples) noexcept;

    /** Amount 1 that stands still: only the follower moves. */
    void followOnly (int channel, const float* in, float* out, int numSamples) noexcept;

    /** Follows and lifts one channel at an amount that stands still (below 1). */
    void liftSteadily (int channel, const float* in, float* out, int numSamples, float amount) noexcept;

    /** Follows and lifts one channel while its amount ramps, sample by sample. */
    void liftWhileAmountMoves (int channel, const float* in, float* out, int numSamples) noexcept;

    /** The longest run that liftRun() takes, held on the stack. */
    static constexpr int maximumRun = 256;

    /** Lifts a run of samples x (finite) in place with the follower's envelopes after each, as
        liftedSample() does one by one (bit for bit). */
    static void liftRun (float* x, const float* envelopes, int numSamples, float threshold, float exponent) noexcept;

    float thresholdLinear = 1.0f;
    float thresholdDecibels = 0.0f;
    int stateChannels = 2;
    ap::dsp::BasicCompressor compressor;
    std::vector<juce::LinearSmoothedValue<float>> amounts;
    PeakFollower follower;
    bool followerAtRest = true; // every channel of the follower holds exactly 0

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidebandOTTProcessor)
};

} // namespace halvorand::dsp
