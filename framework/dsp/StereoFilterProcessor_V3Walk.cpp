/*
 * Filters a voice's stereo samples in runs of frames. processVoiceSamples splits the buffer three
 * ways. Stretches where nothing needs redesign and the frequency equals the current setting go to
 * runFixedCoefficients. Stretches where settings move go to walk, which steps the coefficients
 * frame by frame through walkVoiceFrames or the AVX variants. Any frame neither can take goes to
 * the per-frame path, which sets the frequency target, redesigns if needed and calls
 * runVoiceFrame. Each path calls syncSectionOrder on every stage and channel it uses before
 * reading the section state.
 */
#include "StereoFilterProcessor_V3.h"
#include "StereoFilterProcessor_V3Runs.h"

#include <cstring>

/*
    The voice's runs of frames: stretches where nothing moves run with fixed coefficients, and
    stretches where the cutoff moves walk the coefficients between designs with the settings held
    in locals. Each frame gets what the sample-by-sample path would give it, bit for bit.
*/
namespace VDQ
{

template <bool twoStages>
void StereoFilterProcessor_V3::runFixedCoefficients (float* left, float* right, int numSamples) noexcept
{
    // With one stage only stages[0] is synced and used; stages[1] is read only when twoStages.
    for (size_t s = 0; s < (twoStages ? 2 : 1); ++s)
        for (int channel = 0; channel < 2; ++channel)
            syncSectionOrder (stages[s], channel);

    using Run = StereoSection;
    // The coefficients are built once for the whole stretch, because nothing moves within it. c1
    // is built even for one stage but is used only when twoStages.
    const Run::Coefficients c0 (stages[0].values), c1 (stages[1].values);
    Run first (stages[0].sections), second (stages[1].sections);

    for (int i = 0; i < numSamples; ++i)
    {
        // Left and right pass through together as one widened value, and the second stage takes
        // the first stage's output.
        auto y = first.process (c0, Run::widen (left[i], right[i]));

        if constexpr (twoStages)
            y = second.process (c1, Run::widen (y));

        Run::write (y, left[i], right[i]);
    }
}

bool StereoFilterProcessor_V3::stagesAlike() const noexcept
{
    // The designs that run one section twice give both stages the same values, and a walk
    // moves both the same way from the same values: they stay alike until a new setting.
    const auto type = parameters.type;
    // Only highPass, lowPass or bandPass at order 3 qualify; any other type or order returns false
    // before any comparison.
    const auto sameSectionTwice = (type == highPass || type == lowPass || type == bandPass) && parameters.order == 3;
    const auto& a = stages[0];
    const auto& b = stages[1];
    // memcmp compares the bit patterns of five floats, so 0.0 and -0.0 count as different and the
    // stages are then walked separately.
    const auto sameFloats = [] (const float* x, const float* y) { return std::memcmp (x, y, 5 * sizeof (float)) == 0; };

    return sameSectionTwice && a.designOrder == b.designOrder && a.targetOrder == b.targetOrder
           && sameFloats (a.values, b.values) && sameFloats (a.step.data(), b.step.data()) && sameFloats (a.target.data(), b.target.data());
}

template <bool twoStages, bool alike, bool onlyFrequency>
int StereoFilterProcessor_V3::walkVoiceFrames (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    for (size_t s = 0; s < (twoStages ? 2 : 1); ++s)
        for (int channel = 0; channel < 2; ++channel)
            syncSectionOrder (stages[s], channel);

    using Run = StereoSection;
    Run first (stages[0].sections), second (stages[1].sections);
    // When alike, a single coefficient walk serves both stages; otherwise each stage gets its own.
    VoiceWalk<onlyFrequency, alike ? 1 : 2> walk (*this);
    int n = 0;

    for (; n < numSamples; ++n)
    {
        // next returns false for a frame the walk cannot take. The loop stops there, so n counts
        // the frames done, which may be 0.
        if (! walk.next (frequencies[n], n))
            break;

        const auto c0 = walk.walks[0].coefficients();
        auto y = first.process (c0, Run::widen (left[n], right[n]));

        if constexpr (twoStages && alike)
            y = second.process (c0, Run::widen (y));
        else if constexpr (twoStages)
            y = second.process (walk.walks[1].coefficients(), Run::widen (y));

        Run::write (y, left[n], right[n]);
    }

    // Runs after the loop, even when n is 0, with the number of frames processed.
    walk.store (n);
    return n;
}

#if VDQ_HAS_AVX_PATHS
// In StereoFilterProcessor_V3Avx.cpp, compiled there for AVX.
extern template int StereoFilterProcessor_V3::walkTwoStagesAvx<false, false> (const float*, float*, float*, int) noexcept;
extern template int StereoFilterProcessor_V3::walkTwoStagesAvx<false, true> (const float*, float*, float*, int) noexcept;
extern template int StereoFilterProcessor_V3::walkTwoStagesAvx<true, false> (const float*, float*, float*, int) noexcept;
extern template int StereoFilterProcessor_V3::walkTwoStagesAvx<true, true> (const float*, float*, float*, int) noexcept;
#endif

template <bool onlyFrequency>
int StereoFilterProcessor_V3::walk (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    // A single stage always takes the scalar walk; the AVX variants are two-stage only.
    if (! runsSecondStage())
        return walkVoiceFrames<false, false, onlyFrequency> (frequencies, left, right, numSamples);

#if VDQ_HAS_AVX_PATHS
    if (avxPathsAvailable())
        return stagesAlike() ? walkTwoStagesAvx<true, onlyFrequency> (frequencies, left, right, numSamples)
                             : walkTwoStagesAvx<false, onlyFrequency> (frequencies, left, right, numSamples);
#endif

    // alike is decided on each call from the stages' current values.
    return stagesAlike() ? walkVoiceFrames<true, true, onlyFrequency> (frequencies, left, right, numSamples)
                         : walkVoiceFrames<true, false, onlyFrequency> (frequencies, left, right, numSamples);
}

void StereoFilterProcessor_V3::processVoiceSamples (const float* frequencies, float* left, float* right, int numSamples) noexcept
{
    // i advances only inside the body: by a fixed run, by a walk, or by one frame.
    for (int i = 0; i < numSamples;)
    {
        // A stretch where nothing moves runs with fixed coefficients.
        if (! needsCoefficientUpdate())
        {
            auto end = i;

            // Uses exact float equality. Example: frequency 1000 with frequencies {1000, 1000,
            // 1200} gives end 2, so two frames run fixed and the loop resumes at i = 2.
            while (end < numSamples && frequencies[end] == parameters.frequency)
                ++end;

            // If frequencies[i] already differs, end equals i and control falls through to the
            // walk or the per-frame path.
            if (end > i)
            {
                if (runsSecondStage())
                    runFixedCoefficients<true> (left + i, right + i, end - i);
                else
                    runFixedCoefficients<false> (left + i, right + i, end - i);

                i = end;
                continue;
            }
        }

        // Moving between designs: a walk of frames (once any new setting has been designed).
        if (! dirty && designInterval > 1)
        {
            // onlyFrequency is true only when neither gain nor q is smoothing, so the walk moves
            // only the frequency.
            const auto walked = gain.isSmoothing() || q.isSmoothing() ? walk<false> (frequencies + i, left + i, right + i, numSamples - i)
                                                                      : walk<true> (frequencies + i, left + i, right + i, numSamples - i);
            i += walked;

            // A walk of 0 frames falls through so that frame i is still handled by the per-frame
            // path, which keeps the loop advancing.
            if (walked > 0)
                continue;
        }

        setFrequencyTarget (frequencies[i]);

        if (needsCoefficientUpdate())
        {
            updateCoefficients();
            // Clearing dirty once the design is done lets the next iteration try a walk again.
            clearDirty();
        }

        runVoiceFrame (left[i], right[i]);
        ++i;
    }
}

void StereoFilterProcessor_V3::runVoiceFrame (float& left, float& right) noexcept
{
    // processFilterSample() for both channels.
    auto& first = stages[0];
    syncSectionOrder (first, 0);
    syncSectionOrder (first, 1);
    right = first.sections[1].process (first.values, right);
    left = first.sections[0].process (first.values, left);

    if (runsSecondStage())
    {
        auto& second = stages[1];
        syncSectionOrder (second, 0);
        syncSectionOrder (second, 1);
        right = second.sections[1].process (second.values, right);
        left = second.sections[0].process (second.values, left);
    }
}

} // namespace VDQ
