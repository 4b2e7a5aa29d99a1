#pragma once

#include "framework/core/VDQProcessorBase.h"
#include "HalfBandOversampler.h"
#include "framework/dsp/VDQParametricTanhProcessor.h"

#include <atomic>

namespace halvorand
{

/**
    The saturation stage ("Heat", "paramDrive"): shapes the signal at twice the sample rate.

    The instrument uses curve 0, a rational soft clip y = (k + 1) x / (|x| k + 1) whose strength
    k follows the drive: k = 0 at drive 0 (y = x; only the oversampling filters touch the
    signal) up to k = 2 at drive 100 (small signals x 3, about +9.5 dB, peaks held below 1.5).
    Curves 1 to 3 (a quadratic soft clip, an exponential clip and the framework's parametric
    tanh) exist for other settings of the stage.

    Thread contract: setDrive() may be called from any thread; the value is published
    atomically and taken up at the start of the next block (or by prepare), where the drive
    amount starts a 10 ms ramp. The ramp advances once per up-sampled sample, so it reaches the
    new drive within 5 ms of audio. Everything else belongs to the thread that prepares and
    processes. A block longer than the prepared size runs in pieces of that size: the
    oversampling filters snap their states to zero after each piece, as JUCE's oversampler that
    the stage was first built on does after each block it is given.
*/
class BrazovHeatProcessor : public juce::VDQProcessorBase
{
public:
    BrazovHeatProcessor();
    ~BrazovHeatProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;

    /** The block goes up and down through a second oversampler without shaping: the dry
        signal with the same filters. */
    void processAlignedDry (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    /** Drive in percent, 0..100 (the raw parameter value). Any thread. */
    void setDrive (float newDrive) noexcept   { drive.store (newDrive); }
    float getDrive() const noexcept           { return drive.load(); }

    /** The curve, 0..3 (the instrument keeps 0). Before prepare or on the processing thread. */
    void setMode (int newMode) noexcept       { mode = newMode; }
    int getMode() const noexcept              { return mode; }
    // clang-format on

    /** The holder of curve 3's thresholds and slopes. */
    VDQParametricTanhProcessor& getTanhCurve() noexcept { return tanhCurve; }

    // clang-format off
    /** The linear gain that curves 1 to 3 apply before shaping, from the last drive taken up. */
    float getDriveGain() const noexcept       { return driveGain; }

    /** How late the oversampling filters make the signal, in whole samples at the host rate
        (their group delay at low frequencies, rounded). */
    int getLatencySamples() const noexcept    { return juce::roundToInt (HalfBandDesign::standard().latencyInSamples); }
    // clang-format on

    /** Channels that the oversamplers hold state for. */
    static constexpr int maximumChannels = 2;

    //==============================================================================
    /** Curve 0 at a drive amount b (0..1): k = 2h / (1 - h) with h = b / 2. */
    static float softClip (float x, float amount) noexcept;

    /** Curve 1 of the driven sample d: linear up to 1/3, a parabola up to 2/3, then 0.5. */
    static float quadraticSoftClip (float d) noexcept;

    /** Curve 2 of the driven sample d: 1 - exp (-d) above 0, exp (d) - 1 below. */
    static float exponentialClip (float d) noexcept;

    /** The drive gain of a drive in percent: +10 dB at 100. */
    static float gainForDrive (float drivePercent) noexcept;

private:
    void applyPendingDrive() noexcept;
    void oversampleAndShape (float* const* channels, int channelCount, int numSamples) noexcept;

    int mode = 0;
    float driveGain = 1.0f;
    float tanhDriveGain = 1.0f;
    VDQParametricTanhProcessor tanhCurve;
    juce::LinearSmoothedValue<float> driveAmount { 0.0f };

    HalfBandOversampler oversampler, alignedDryOversampler;
    static_assert (HalfBandOversampler::maximumChannels == maximumChannels);

    // The pieces a longer block runs in: the oversampling filters are snapped after each.
    int oversamplingBlockSize = 0;

    // The oversampling filters hold nothing (they were just reset): silence in is silence
    // out, and a silent block can pass untouched.
    bool oversamplingAtRest = true;

    std::atomic<float> drive { 0.0f };
    float appliedDrive = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrazovHeatProcessor)
};

} // namespace halvorand
