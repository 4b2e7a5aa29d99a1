#pragma once

#include "RbjBiquad.h"
#include "VDQEnvelopeDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace juce
{

/**
    The framework's feed-forward per-sample compressor on VDQAttRelEnvelope: a stereo-linked
    peak level (through optional side-chain high- and low-pass filters and side-chain EQ
    presets), a threshold and ratio with an optional knee, hold and dual release, optional
    program-dependent and adaptive release, a 24 dB soft knee, an amount in percent and
    make-up gain.

    The ratio value r is the output's share of the overshoot: 0.25 is 4:1, 1 leaves the level
    alone. Levels are in dB (20 log10 with a -100 dB floor).

    Not thread-safe: set it up on the thread that processes, or before processing starts;
    setSampleRate allocates nothing but must not run during processing.
*/
class VDQCompressor : public VDQAttRelEnvelope
{
public:
    VDQCompressor();

    void setSecondReleaseMs (float ms) override;
    void setSampleRate (double rate) override;

    // clang-format off
    virtual void setThreshold (float dB)            { threshold = dB; }
    virtual void setRatio (float r)                 { ratio = r; }
    // clang-format on

    /** Two RBJ high-pass sections (Q 1) per channel at f, 24 dB per octave; 0 switches them off. */
    virtual void setSidechainHighPass (float frequency);

    /** Two low-pass sections (Q 1) per channel at f; 0 switches them off. */
    virtual void setSidechainLowPass (float frequency);

    /** 0..1: limits the gain change to -24 x amount dB and sets the ratio to 1 - 0.99 x amount. */
    virtual void setAmount (float amount);

    // clang-format off
    virtual float getThreshold() const noexcept     { return threshold; }
    virtual float getRatio() const noexcept         { return ratio; }

    /** The gain change of the last sample in dB (0 while below the threshold). */
    virtual float getGainReduction() const noexcept { return gainChange; }
    virtual float getSidechainHighPass() const noexcept { return highPassFrequency; }
    virtual float getSidechainLowPass() const noexcept  { return lowPassFrequency; }
    // clang-format on

    /** Forgets the envelope. */
    virtual void resetGain() noexcept;

    /** Applies the gain for the linked level x to both samples. */
    virtual void computeGainSample (float& left, float& right, float x) noexcept;

    /** In place: two channels linked; one channel gets its gain once (as a mono signal). Stores
        the block's deepest gain change as the block meter. */
    virtual void processBlock (float* const* channels, int numSamples, int numChannels) noexcept;

    /** One sample of a mono signal, the level from itself or from a key. Nothing while bypassed. */
    virtual void processMonoSample (float& sample) noexcept;
    virtual void processMonoKeyedSample (float& sample, float key) noexcept;

    virtual void processKeyedSample (float& left, float& right, float key) noexcept;
    virtual void processStereoSample (float& left, float& right) noexcept;

    /** The larger magnitude of the two side-chain-filtered samples. */
    virtual float stereoLink (float left, float right) noexcept;
    virtual void sidechainFilter (float& left, float& right) noexcept;
    virtual void makeupGain (float& left, float& right) noexcept;

    //==============================================================================
    /** Manual make-up adds abs (threshold) dB; automatic adds half the reduction at 0 dB, scaled. */
    void setMakeupGain (bool enabled, bool manual, float scale = 1.0f) noexcept;
    // clang-format off
    void setSoftKnee (bool enabled) noexcept         { softKnee = enabled; }

    /** The width of the knee around the threshold in dB (0: a hard knee). */
    void setKneeWidth (float dB) noexcept            { kneeWidth = dB; }

    /** 0 off; 1 low shelf 200 Hz down 12 dB and high shelf 2 kHz up 12 dB; 2 both shelves at 650 Hz. */
    void setSidechainEqMode (int mode) noexcept      { sidechainEqMode = mode; }
    void setProgramDependentRelease (bool enabled) noexcept { programDependentRelease = enabled; }
    void setAdaptiveRelease (bool enabled) noexcept  { adaptiveRelease = enabled; }
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }

    /** How much of the gain change applies, in percent (smoothed over 50 ms). */
    void setAmountPercent (float percent) noexcept   { amountSmoother.setTargetValue (percent); }

    float getBlockGainReduction() const noexcept     { return blockGainChange; }
    // clang-format on

private:
    /** A low-pass section in direct form I in double, from computeLowHighPassCoefficients. */
    struct Section
    {
        void design (double frequency, double sampleRate) noexcept;
        double process (double x) noexcept;

        std::array<double, 5> c { 1.0, 0.0, 0.0, 0.0, 0.0 };
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    float followEnvelope (float level) noexcept;
    void designSidechainFilters();

    float threshold = 0.0f, ratio = 1.0f, gainChange = 0.0f, blockGainChange = 0.0f;
    bool makeupEnabled = false, softKnee = false, manualMakeup = false;
    float makeupScale = 1.0f;
    std::array<RbjBiquad, 4> highPass; // left 1, left 2, right 1, right 2
    float highPassFrequency = 0.0f;
    std::array<Section, 4> lowPass;
    float lowPassFrequency = 0.0f;
    float kneeWidth = 0.0f, envelope = 1.0e-25f;
    float adaptiveReleaseMaxMs = 100.0f, adaptiveReleaseMinMs = 0.1f;
    bool programDependentRelease = false;
    VDQEnvelopeDetector levelDetector { 5.0f, 44100.0 };
    float meanSquare = 1.0e-6f, peakSquare = 1.0e-6f;
    float programCoefficient, programScale;
    bool adaptiveRelease = false;
    int sidechainEqMode = 0;
    std::array<IIRFilter, 8> shelves; // per mode: left low, left high, right low, right high
    float floorDb = -100.0f;
    bool bypassed = false;
    LinearSmoothedValue<float> amountSmoother { 100.0f };
};

} // namespace juce
