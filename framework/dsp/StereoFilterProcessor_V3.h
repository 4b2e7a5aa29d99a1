#pragma once

#include "framework/core/VDQProcessorBase.h"
#include "framework/dsp/AvxPaths.h"
#include "framework/dsp/DynamicEQProcessor.h"
#include "framework/dsp/FilterParameters.h"

#include <algorithm>
#include <array>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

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
        hears of it only while the dynamic mode is on. */
    void setFrequencyTarget (float hertz) noexcept;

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
    int getDesignInterval() const noexcept { return designInterval; }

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
    bool isDirty() const noexcept                     { return dirty; }
    void clearDirty() noexcept                        { dirty = false; }

    /** The static filter for one sample of channel 0 or 1. */
    float processFilterSample (float x, int channel) noexcept;

    /** Transient split and static or dynamic filter for one sample of channel 0 or 1. */
    float processChannelSample (float x, int sampleIndex, int channel) noexcept;

    /** The smoothing time; resetSmoothing() or prepare() applies it. */
    void setRampLength (float seconds) noexcept       { rampLength = seconds; }
    float getRampLength() const noexcept              { return rampLength; }

    DynamicEQProcessor& getDynamicEQ() noexcept       { return dynamicEQ; }
    // clang-format on

    /** The coefficients that stage 0 or 1 currently applies (the objects never change). */
    const juce::dsp::IIR::Coefficients<float>& getStageCoefficients (int stage) const noexcept
    {
        return *stages[(size_t) stage].coefficients;
    }

    bool runsSecondStage() const noexcept;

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

        // clang-format off
        void reset() noexcept  { x1 = x2 = y1 = y2 = 0.0; }
        // clang-format on
        float peakState() const noexcept;

        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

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

    template <bool onlyFrequency, size_t numWalks>
    struct VoiceWalk;

    /** One coefficient object shared by the stage's two channels, and the design it is on its
        way to (the same as the object's values when no interpolation runs). */
    struct Stage
    {
        Stage();

        Coefficients::Ptr coefficients;
        // clang-format off
        float* values;                        // the object's five values, written in place
        int designOrder = 2;                  // 1 while a first-order design is held
        std::array<float, 5> target { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        int targetOrder = 2;
        std::array<float, 5> step {};         // per sample, while interpolating
        // clang-format on
        std::array<Section, 2> sections;
        std::array<int, 2> sectionOrder { 2, 2 };
    };

    struct Design
    {
        int type, order;
        float frequency, q, gain;
        bool operator== (const Design& other) const noexcept;
    };

    float gainFactor (float smoothedGain) const noexcept;
    void design (const Design& d) noexcept;
    void assignFirstOrder (Stage& stage, const std::array<float, 4>& values) noexcept;
    void assignSecondOrder (Stage& stage, const std::array<float, 6>& values) noexcept;
    void applyTargets() noexcept;
    void beginInterpolation (int numSteps) noexcept;
    void stepInterpolation() noexcept;
    void syncSectionOrder (Stage& stage, int channel) noexcept;

    /** The stage's values, its sections first restarted if its order changed. */
    const float* syncedValues (int stage) noexcept
    {
        syncSectionOrder (stages[(size_t) stage], 0);
        syncSectionOrder (stages[(size_t) stage], 1);
        return stages[(size_t) stage].values;
    }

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
    void advanceWalk (float smoothedFrequency, float smoothedGain, float smoothedQ) noexcept;
    void runVoiceFrame (float& left, float& right) noexcept;
    float runStage (Stage& stage, float x, int channel) noexcept;
    float filterPath (float x, int sampleIndex, int channel) noexcept;
    void updateIfNeeded() noexcept;

    juce::FilterParameters parameters;
    bool dirty = true;
    std::array<Stage, 2> stages;
    DynamicEQProcessor dynamicEQ;
    Ramp frequency { 20.0f }, gain { 1.0f }, q { 0.707f };
    float rampLength = 0.05f;
    float gainAmount = 1.0f;
    // clang-format off
    std::array<juce::dsp::BallisticsFilter<float>, 3> followers;   // fast, slow, normaliser
    // clang-format on

    Design lastDesign {};
    bool lastDesignValid = false;
    int designInterval = 1;
    int interpolationLeft = 0;
    // clang-format off
    std::array<float, 3> previousSmoothed {};   // frequency, gain and Q at the last update
    // clang-format on
    float lastRangeGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoFilterProcessor_V3)
};

/**
    Both channels of one stage held in locals while a run of frames goes through it: the
    arithmetic of Section::process lane by lane (left in the first lane, right in the second),
    so the same results as sample by sample. With SSE2 the two lanes share each instruction.
*/
struct StereoFilterProcessor_V3::StereoSection
{
#if JUCE_USE_SSE_INTRINSICS
    using Pair = __m128d;

    /** The five coefficients, each in both lanes. */
    struct Coefficients
    {
        explicit Coefficients (const float* c) noexcept
            : Coefficients (_mm_loadu_ps (c), c[4])
        {
        }

        Coefficients (__m128 firstFour, float fifth) noexcept
        {
            const auto low = _mm_cvtps_pd (firstFour);
            const auto high = _mm_cvtps_pd (_mm_movehl_ps (firstFour, firstFour));
            k[0] = _mm_unpacklo_pd (low, low);
            k[1] = _mm_unpackhi_pd (low, low);
            k[2] = _mm_unpacklo_pd (high, high);
            k[3] = _mm_unpackhi_pd (high, high);
            k[4] = _mm_set1_pd ((double) fifth);
        }

        Pair k[5];
    };

    /** A stage's five coefficients and their step, held in registers while a walk runs: the
        same float additions as a step through memory, without reading back what was just
        written. */
    struct Walk
    {
        void load (const float* values, const float* step) noexcept
        {
            firstFour = _mm_loadu_ps (values);
            fifth = _mm_load_ss (values + 4);
            stepFirstFour = _mm_loadu_ps (step);
            stepFifth = _mm_load_ss (step + 4);
        }

        void store (float* values) const noexcept
        {
            _mm_storeu_ps (values, firstFour);
            _mm_store_ss (values + 4, fifth);
        }

        void advance() noexcept
        {
            firstFour = _mm_add_ps (firstFour, stepFirstFour);
            fifth = _mm_add_ss (fifth, stepFifth);
        }

        Coefficients coefficients() const noexcept { return { firstFour, _mm_cvtss_f32 (fifth) }; }

        // clang-format off
        __m128 firstFour, stepFirstFour;
        __m128 fifth, stepFifth;              // in the first lane
        // clang-format on
    };

    explicit StereoSection (std::array<Section, 2>& sectionsToRun) noexcept
        : sections (sectionsToRun),
          x1 (_mm_set_pd (sections[1].x1, sections[0].x1)),
          x2 (_mm_set_pd (sections[1].x2, sections[0].x2)),
          y1 (_mm_set_pd (sections[1].y1, sections[0].y1)),
          y2 (_mm_set_pd (sections[1].y2, sections[0].y2))
    {
    }

    ~StereoSection() noexcept
    {
        store (x1, sections[0].x1, sections[1].x1);
        store (x2, sections[0].x2, sections[1].x2);
        store (y1, sections[0].y1, sections[1].y1);
        store (y2, sections[0].y2, sections[1].y2);
    }

    static Pair widen (float left, float right) noexcept { return _mm_cvtps_pd (_mm_setr_ps (left, right, 0.0f, 0.0f)); }

    /** The lanes rounded to float, as Section::process returns them. */
    static __m128 narrow (Pair y) noexcept { return _mm_cvtpd_ps (y); }
    static Pair widen (__m128 y) noexcept { return _mm_cvtps_pd (y); }

    static void write (__m128 y, float& left, float& right) noexcept
    {
        left = _mm_cvtss_f32 (y);
        right = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
    }

    __m128 process (const Coefficients& c, Pair x) noexcept
    {
        auto y = _mm_mul_pd (c.k[0], x);
        y = _mm_add_pd (y, _mm_mul_pd (c.k[1], x1));
        y = _mm_add_pd (y, _mm_mul_pd (c.k[2], x2));
        y = _mm_sub_pd (y, _mm_mul_pd (c.k[3], y1));
        y = _mm_sub_pd (y, _mm_mul_pd (c.k[4], y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return narrow (y);
    }

private:
    static void store (Pair pair, double& left, double& right) noexcept
    {
        _mm_storel_pd (&left, pair);
        _mm_storeh_pd (&right, pair);
    }

    std::array<Section, 2>& sections;
    Pair x1, x2, y1, y2;
#else
    struct Pair
    {
        double lane[2];
    };

    struct Coefficients
    {
        explicit Coefficients (const float* c) noexcept
            : k { (double) c[0], (double) c[1], (double) c[2], (double) c[3], (double) c[4] }
        {
        }

        double k[5];
    };

    struct Walk
    {
        void load (const float* newValues, const float* newStep) noexcept
        {
            std::copy_n (newValues, 5, values);
            std::copy_n (newStep, 5, step);
        }

        void store (float* destination) const noexcept { std::copy_n (values, 5, destination); }

        void advance() noexcept
        {
            for (int k = 0; k < 5; ++k)
                values[k] += step[k];
        }

        Coefficients coefficients() const noexcept { return Coefficients (values); }

        float values[5], step[5];
    };

    using Narrow = std::array<float, 2>;

    explicit StereoSection (std::array<Section, 2>& sectionsToRun) noexcept
        : sections (sectionsToRun)
    {
    }

    static Pair widen (float left, float right) noexcept { return { { (double) left, (double) right } }; }
    static Narrow narrow (Pair y) noexcept { return { (float) y.lane[0], (float) y.lane[1] }; }
    static Pair widen (Narrow y) noexcept { return widen (y[0], y[1]); }

    static void write (Narrow y, float& left, float& right) noexcept
    {
        left = y[0];
        right = y[1];
    }

    Narrow process (const Coefficients& c, Pair x) noexcept
    {
        return { sections[0].process (c.k, x.lane[0]), sections[1].process (c.k, x.lane[1]) };
    }

private:
    std::array<Section, 2>& sections;
#endif
};

/**
    A run of stereo frames through the stages as they stand: while nothing moves (see
    standsStillAt()), process() filters each frame as processVoiceSamples() would, with the
    stages' states and coefficients held in locals. Audio thread; nothing may change the filter
    while a run exists, and its end hands the states back.
*/
class StereoFilterProcessor_V3::FixedRun
{
public:
    explicit FixedRun (StereoFilterProcessor_V3& filterToRun) noexcept
        : twoStages (filterToRun.runsSecondStage()),
          c0 (filterToRun.syncedValues (0)),
          c1 (filterToRun.syncedValues (twoStages ? 1 : 0)),
          first (filterToRun.stages[0].sections),
          second (filterToRun.stages[1].sections)
    {
    }

    void process (float& left, float& right) noexcept
    {
        auto y = first.process (c0, StereoSection::widen (left, right));

        if (twoStages)
            y = second.process (c1, StereoSection::widen (y));

        StereoSection::write (y, left, right);
    }

private:
    const bool twoStages;
    const StereoSection::Coefficients c0, c1;
    StereoSection first, second;

    JUCE_DECLARE_NON_COPYABLE (FixedRun)
};

} // namespace VDQ
