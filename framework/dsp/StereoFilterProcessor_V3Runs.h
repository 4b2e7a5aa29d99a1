#pragma once

#include "framework/dsp/StereoFilterProcessor_V3.h"

#include <algorithm>
#include <array>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

/*
    The stereo filter's runs of frames, for its own sources and for the voice that runs its frames
    through it: the two channels of a stage in SIMD lanes, the run of fixed coefficients and the
    settings a walk between designs holds in locals. What the class offers is in
    StereoFilterProcessor_V3.h; the editor and everything else include that and never compile
    this.
*/
namespace VDQ
{

void StereoFilterProcessor_V3::syncSectionOrder (Stage& stage, int channel) noexcept
{
    // A stage whose design changes between first and second order starts from silence,
    // as juce::dsp::IIR::Filter does when its coefficient order changes.
    if (stage.sectionOrder[(size_t) channel] != stage.designOrder)
    {
        stage.sections[(size_t) channel].reset();
        stage.sectionOrder[(size_t) channel] = stage.designOrder;
    }
}

const float* StereoFilterProcessor_V3::syncedValues (int stage) noexcept
{
    syncSectionOrder (stages[(size_t) stage], 0);
    syncSectionOrder (stages[(size_t) stage], 1);
    return stages[(size_t) stage].values;
}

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

        __m128 firstFour, stepFirstFour;
        __m128 fifth, stepFifth; // in the first lane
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

/**
    The settings that move from frame to frame while a walk of frames runs, held in locals: kept
    as members, each would be written and read back around every frame written (a float written
    could be one of them). They are the members again around each design. The walk's per-frame
    steps are setFrequencyTarget() and updateCoefficients() as the sample-by-sample path calls
    them, with the common step of a walk (no design due) done here.
*/
template <bool onlyFrequency, size_t numWalks>
struct StereoFilterProcessor_V3::VoiceWalk
{
    explicit VoiceWalk (StereoFilterProcessor_V3& filterToWalk) noexcept
        : filter (filterToWalk),
          dynamic (filterToWalk.parameters.dynamic),
          frequency (filterToWalk.frequency),
          gain (filterToWalk.gain),
          q (filterToWalk.q),
          stepsToTarget ((float) filterToWalk.frequency.stepsToTarget),
          stillGain (filterToWalk.gain.getTargetValue()),
          stillQ (filterToWalk.q.getTargetValue())
    {
        // The parameters' frequency and the ramp's target move together (one local serves both).
        jassert (filter.parameters.frequency == filter.frequency.getTargetValue());
        load();
    }

    /** The next frame's settings, its cutoff target given: false (and nothing taken) when
        nothing moves any more, so that the fixed path takes over from this frame (no setting
        waits: a walk starts only once the filter is not dirty, and nothing here makes it so).
        framesWalked is how many frames the walk took before this one. */
    forcedinline bool next (float hertz, int framesWalked) noexcept
    {
        // What the frame before left (a ramp that stands is at its target).
        const auto frequencyBefore = frequency.current;
        const auto gainBefore = gain.current, qBefore = q.current;

        if (hertz != frequency.target)
            retarget (hertz);

        float smoothedFrequency;

        if (frequency.countdown > 0)
            smoothedFrequency = frequency.advance();
        else if (stepsLeft > 0 || (! onlyFrequency && (gain.isSmoothing() || q.isSmoothing())))
            smoothedFrequency = frequency.target;
        else
            return false;

        // Where only the frequency moves, the gain and Q stay at their targets for the whole
        // walk (nothing in it sets them).
        const auto smoothedGain = onlyFrequency ? stillGain : gain.getNextValue();
        const auto smoothedQ = onlyFrequency ? stillQ : q.getNextValue();

        if (stepsLeft > 1)
        {
            --stepsLeft;

            for (auto& walk : walks)
                walk.advance();
        }
        else
        {
            // The settings at the frame before, as updateCoefficients() kept them there.
            if (framesWalked > 0)
                before = { frequencyBefore, onlyFrequency ? stillGain : gainBefore, onlyFrequency ? stillQ : qBefore };

            storeWalks();
            storeSettings();
            filter.advanceWalk (smoothedFrequency, smoothedGain, smoothedQ);
            load();
            // A walk of the same type and order keeps the stages' orders.
            jassert (filter.stages[0].sectionOrder[0] == filter.stages[0].designOrder);
            jassert (numWalks == 2 || filter.stagesAlike());
        }

        return true;
    }

    /** Hands the settings and the walking coefficients back to the filter. */
    forcedinline void store (int framesWalked) noexcept
    {
        // The settings of the last frame taken: a ramp's value is the one it gave.
        if (framesWalked > 0)
            before = { frequency.current, onlyFrequency ? stillGain : gain.current, onlyFrequency ? stillQ : q.current };

        storeWalks();
        storeSettings();
    }

    StereoFilterProcessor_V3& filter;
    const bool dynamic;
    Ramp frequency, gain, q;
    const float stepsToTarget; // the frequency ramp's, as its step divides by it
    const float stillGain, stillQ;
    int stepsLeft;
    std::array<float, 3> before;
    // Both stages walk (as stepInterpolation() moves them), the second also where it does not
    // run. Alike stages (see stagesAlike()) share one walk: the same additions on the same values.
    std::array<StereoSection::Walk, numWalks> walks;

private:
    forcedinline void storeWalks() noexcept
    {
        for (size_t s = 0; s < 2; ++s)
            walks[std::min (s, numWalks - 1)].store (filter.stages[s].values);
    }

    forcedinline void storeSettings() noexcept
    {
        if constexpr (! onlyFrequency)
        {
            filter.gain = gain;
            filter.q = q;
        }

        filter.parameters.frequency = frequency.target;
        filter.frequency = frequency;
        filter.interpolationLeft = stepsLeft;
        filter.previousSmoothed = before;
    }

    forcedinline void load() noexcept
    {
        for (size_t s = 0; s < numWalks; ++s)
            walks[s].load (filter.stages[s].values, filter.stages[s].step.data());

        frequency = filter.frequency;

        if constexpr (! onlyFrequency)
        {
            gain = filter.gain;
            q = filter.q;
        }

        stepsLeft = filter.interpolationLeft;
        before = filter.previousSmoothed;
    }

    /** setFrequencyTarget() on the locals, for a new target. */
    forcedinline void retarget (float hertz) noexcept
    {
        if (frequency.stepsToTarget > 0)
        {
            frequency.target = hertz;
            frequency.countdown = frequency.stepsToTarget;
            frequency.step = (hertz - frequency.current) / stepsToTarget;
        }
        else
        {
            frequency.setCurrentAndTargetValue (hertz);
        }

        if (dynamic)
        {
            filter.dynamicEQ.setFrequency (hertz);
            filter.dynamicEQ.setDirty();
        }
    }
};

} // namespace VDQ
