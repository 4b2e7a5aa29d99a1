#pragma once

#include "framework/core/VDQProcessorBase.h"
#include "framework/dsp/AvxPaths.h"
#include "framework/dsp/DynamicEQProcessor.h"
#include "framework/dsp/FilterParameters.h"

#include <array>
#include <cmath>

namespace VDQ
{

/**
    Multimode filter block: high- and low-pass at four slopes, shelves, bell, tilt and band-pass,
    with smoothed frequency, gain and Q, a choice of channels (left, right, both, mid, side),
    an optional transient/sustain split and an optional dynamic mode.

    Voices drive it sample by sample: setParameters() when a setting changes, then per sample
    setFrequencyTarget(), updateCoefficients() while needsCoefficientUpdate(), and
    processFilterSample() per channel; processVoiceSamples() does the same for a run of stereo
    frames. That path allocates nothing: each stage owns one coefficient object made at
    construction and new designs are written into it, and a design whose inputs did not change
    is not recomputed.

    While the frequency, gain or Q move, the filter is designed anew at every sample. A voice
    may ask for a design only every few samples instead (setDesignInterval()): the stages'
    coefficients then move in a straight line towards a design made for where the settings
    will be when the line ends, designs lie no more than 1 % apart in frequency (closer
    in time where a low cutoff moves fast), and the coefficients come to rest on the exact
    design of the final settings. The coefficients of a biquad that is stable at both ends of
    a straight line are stable all along it.

    The stages run in direct form I: its state holds past inputs and outputs, not values
    weighted by the coefficients, so a cutoff that moves every sample (a voice's filter
    envelope, a fast drop of the cutoff) changes the response without the bursts that the
    transposed form (juce::dsp::IIR::Filter) gives when its coefficients move quickly.
*/
class StereoFilterProcessor_V3 : public juce::VDQProcessorBase
{
public:
    enum Type : int
    {
        highPass = 0,
        lowShelf = 1,
        bell = 2,
        highShelf = 3,
        lowPass = 4,
        tilt = 5,
        bandPass = 6
    };

    StereoFilterProcessor_V3();
    ~StereoFilterProcessor_V3() override = default;

    using juce::VDQProcessorBase::prepare;
    using juce::VDQProcessorBase::process;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;

    void setParameters (const juce::FilterParameters& newParameters);
    const juce::FilterParameters& getParameters() const noexcept { return parameters; }

    /** The per-sample part of setParameters(): only the frequency moves, and the dynamic EQ
        hears of it only while the dynamic mode is on. Inline: a voice calls it for every frame. */
    void setFrequencyTarget (float hertz) noexcept
    {
        if (hertz == parameters.frequency)
            return;

        parameters.frequency = hertz;
        frequency.setTargetValue (hertz);

        if (parameters.dynamic)
        {
            dynamicEQ.setFrequency (hertz);
            dynamicEQ.setDirty();
        }
    }

    /** Restarts the smoothers at their targets with the current ramp length. */
    void resetSmoothing() noexcept;

    /** Advances the smoothers by one sample and brings the coefficients up to date. */
    void updateCoefficients() noexcept;

    /** True while a smoother runs, the coefficients are still on their way to a design, or
        a setParameters() has not been applied yet. */
    bool needsCoefficientUpdate() const noexcept
    {
        return dirty || interpolationLeft > 0 || frequency.isSmoothing() || gain.isSmoothing() || q.isSmoothing();
    }

    /** How many samples apart updateCoefficients() designs while the settings move: 1 (the
        default) designs at every sample; more moves the coefficients in a straight line from
        one design to the next. A new setParameters() is always designed at once. */
    void setDesignInterval (int samples) noexcept;

    /** A voice's run of frames through the stages as they stand, with their states and
        coefficients held in SIMD lanes: defined in StereoFilterProcessor_V3Runs.h, which only
        the filter's sources and the voice include. */
    class FixedRun;

    /** True when frames with this frequency target pass the stages as they stand: nothing
        moves and no setting waits to be taken up. A FixedRun then filters them. */
    bool standsStillAt (float hertz) const noexcept { return ! needsCoefficientUpdate() && hertz == parameters.frequency; }

    /** A voice's run of stereo frames, in place: frame i takes frequencies[i] as its frequency
        target. The same as, for each frame, setFrequencyTarget(), updateCoefficients() if
        needsCoefficientUpdate(), then processFilterSample() on right and left; stretches where
        nothing moves run the stages with fixed coefficients. */
    void processVoiceSamples (const float* frequencies, float* left, float* right, int numSamples) noexcept;
    // clang-format off
    void clearDirty() noexcept                        { dirty = false; }

    /** The static filter for one sample of channel 0 or 1. */
    float processFilterSample (float x, int channel) noexcept;

    /** Transient split and static or dynamic filter for one sample of channel 0 or 1. */
    float processChannelSample (float x, int sampleIndex, int channel) noexcept;

    /** The smoothing time; resetSmoothing() or prepare() applies it. */
    void setRampLength (float seconds) noexcept       { rampLength = seconds; }

    DynamicEQProcessor& getDynamicEQ() noexcept       { return dynamicEQ; }
    // clang-format on

    /** The coefficients that stage 0 or 1 currently applies (the objects never change). */
    const juce::dsp::IIR::Coefficients<float>& getStageCoefficients (int stage) const noexcept
    {
        return *stages[(size_t) stage].coefficients;
    }

    /** True when stage 2 runs: high-, low- and band-pass at orders 2 and 3. */
    bool runsSecondStage() const noexcept
    {
        const auto type = parameters.type;
        const auto order = parameters.order;
        return (type == highPass || type == lowPass || type == bandPass) && (order == 2 || order == 3);
    }

    /** True when no stage of either channel holds anything above the level given, so that
        silence in gives (nearly) silence out from now on. */
    bool isQuieterThan (float level) const noexcept;

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** One channel of a biquad in direct form I, reading normalised coefficients
        (b0, b1, b2, a1, a2). It sums and keeps its state in double: at low cutoffs the
        feedback amplifies rounding by several orders of magnitude, which float would hear. */
    struct Section
    {
        float process (const float* c, float input) noexcept
        {
            const auto x = (double) input;
            const auto y = (double) c[0] * x + (double) c[1] * x1 + (double) c[2] * x2
                           - (double) c[3] * y1 - (double) c[4] * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return (float) y;
        }

        void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }
        float peakState() const noexcept;

        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    /** Both channels of a stage in the lanes of a run (StereoFilterProcessor_V3Runs.h). */
    struct StereoSection;

    /** A straight ramp to its target over a fixed number of steps, which steps as
        juce::LinearSmoothedValue<float> does (so the settings move as they always have), with
        its state open, so that a walk of frames can hold it in locals and take only the steps a
        frame needs. */
    struct Ramp
    {
        explicit Ramp (float initialValue) noexcept : current (initialValue), target (initialValue) {}

        void reset (double rate, double seconds) noexcept
        {
            stepsToTarget = (int) std::floor (seconds * rate);
            setCurrentAndTargetValue (target);
        }

        void setCurrentAndTargetValue (float value) noexcept
        {
            target = current = value;
            countdown = 0;
        }

        void setTargetValue (float value) noexcept
        {
            if (value == target)
                return;

            if (stepsToTarget <= 0)
            {
                setCurrentAndTargetValue (value);
                return;
            }

            target = value;
            countdown = stepsToTarget;
            step = (target - current) / (float) countdown;
        }

        /** getNextValue() while isSmoothing(). */
        float advance() noexcept
        {
            if (--countdown > 0)
                current += step;
            else
                current = target;

            return current;
        }

        float getNextValue() noexcept { return isSmoothing() ? advance() : target; }
        // clang-format off
        bool isSmoothing() const noexcept       { return countdown > 0; }
        float getTargetValue() const noexcept   { return target; }
        // clang-format on

        float current, target, step = 0.0f;
        int countdown = 0, stepsToTarget = 0;
    };

    /** The settings that move while a voice's run of frames walks between designs, held in
        locals (StereoFilterProcessor_V3Runs.h). */
    template <bool onlyFrequency, size_t numWalks>
    struct VoiceWalk;

    /** One coefficient object shared by the stage's two channels, and the design it is on its
        way to (the same as the object's values when no interpolation runs). */
    struct Stage
    {
        Stage();

        Coefficients::Ptr coefficients;
        float* values;       // the object's five values, written in place
        int designOrder = 2; // 1 while a first-order design is held
        std::array<float, 5> target { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        int targetOrder = 2;
        std::array<float, 5> step {}; // per sample, while interpolating
        std::array<Section, 2> sections;
        std::array<int, 2> sectionOrder { 2, 2 };
    };

    struct Design
    {
        int type, order;
        float frequency, q, gain;
        bool operator== (const Design& other) const noexcept;
    };

    // Set-up, designs and the sample-by-sample path: StereoFilterProcessor_V3.cpp.
    float gainFactor (float smoothedGain) const noexcept;
    void design (const Design& d) noexcept;
    void assignFirstOrder (Stage& stage, const std::array<float, 4>& values) noexcept;
    void assignSecondOrder (Stage& stage, const std::array<float, 6>& values) noexcept;
    void applyTargets() noexcept;
    void beginInterpolation (int numSteps) noexcept;
    void stepInterpolation() noexcept;
    void advanceWalk (float smoothedFrequency, float smoothedGain, float smoothedQ) noexcept;
    float runStage (Stage& stage, float x, int channel) noexcept;
    float filterPath (float x, int sampleIndex, int channel) noexcept;
    void updateIfNeeded() noexcept;

    // Inline for every path that runs the stages: StereoFilterProcessor_V3Runs.h.
    inline void syncSectionOrder (Stage& stage, int channel) noexcept;

    /** The stage's values, its sections first restarted if its order changed. */
    inline const float* syncedValues (int stage) noexcept;

    // The voice's runs of frames: StereoFilterProcessor_V3Walk.cpp, and with AVX
    // StereoFilterProcessor_V3Avx.cpp.
    template <bool twoStages>
    void runFixedCoefficients (float* left, float* right, int numSamples) noexcept;
    /** True when both stages hold the same design and walk the same way. */
    bool stagesAlike() const noexcept;
    template <bool twoStages, bool alike, bool onlyFrequency>
    int walkVoiceFrames (const float* frequencies, float* left, float* right, int numSamples) noexcept;
#if VDQ_HAS_AVX_PATHS
    /** walkVoiceFrames() of two stages with AVX: both stages in one register of four doubles,
        the second two frames behind the first, so that one set of products and sums serves
        both. The same arithmetic per stage and frame, so the same output bit for bit. */
    template <bool alike, bool onlyFrequency>
    VDQ_AVX_FUNCTION int walkTwoStagesAvx (const float* frequencies, float* left, float* right, int numSamples) noexcept;
#endif
    /** walkVoiceFrames() as the stages stand; onlyFrequency when the gain and Q do not move
        (nothing during a walk can start them). */
    template <bool onlyFrequency>
    int walk (const float* frequencies, float* left, float* right, int numSamples) noexcept;
    void runVoiceFrame (float& left, float& right) noexcept;

    juce::FilterParameters parameters;
    bool dirty = true;
    std::array<Stage, 2> stages;
    DynamicEQProcessor dynamicEQ;
    Ramp frequency { 20.0f }, gain { 1.0f }, q { 0.707f };
    float rampLength = 0.05f;
    float gainAmount = 1.0f;
    std::array<juce::dsp::BallisticsFilter<float>, 3> followers; // fast, slow, normaliser

    Design lastDesign {};
    bool lastDesignValid = false;
    int designInterval = 1;
    int interpolationLeft = 0;
    std::array<float, 3> previousSmoothed {}; // frequency, gain and Q at the last update
    float lastRangeGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoFilterProcessor_V3)
};

} // namespace VDQ
