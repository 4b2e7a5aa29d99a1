#pragma once

#include <juce_dsp/juce_dsp.h>

#include "framework/dsp/SimdLanes.h"

#include <array>

namespace halvorand
{

/**
    The lanes of the oversampler: the two channels of an up-sampled frame, each twice (lanes 0
    and 1 hold left and right of the even up-sampled sample, lanes 2 and 3 left and right of
    the odd one). FourLanes is the form the build runs with (SSE where JUCE uses it);
    ScalarLanes is the plain form, which the tests hold it to.
*/
using ScalarLanes = VDQ::PlainFloat4;
using FourLanes = VDQ::Float4;

//==============================================================================
/**
    The half-band filters of JUCE's two-times polyphase IIR oversampling at its standard quality
    (juce::dsp::Oversampling<float> with one filterHalfBandPolyphaseIIR stage, not maximum
    quality): the all-pass coefficients of its up- and down-sampling paths, as JUCE's filter
    designer gives them, and the latency JUCE reports for them.

    Worked out once, on first use (it allocates): call it before the audio thread needs it.
*/
struct HalfBandDesign
{
    static constexpr int maximumStagesPerPath = 4;

    struct Filter
    {
        std::array<float, maximumStagesPerPath> direct {}, delayed {};
        int numDirect = 0, numDelayed = 0;
    };

    Filter up, down;

    /** JUCE's figure: the group delay at low frequencies, in samples at the base rate. */
    float latencyInSamples = 0.0f;

    static const HalfBandDesign& standard();
};

//==============================================================================
/**
    Two-times oversampling of up to two channels through HalfBandDesign's filters, with the
    arithmetic of juce::dsp::Oversampling's polyphase IIR stage in the same order, so that the
    results are the same floats, block for block.

    Each path is a cascade of first-order all-pass sections in the polyphase form: up-sampling
    runs the input through the direct path for the even up-sampled sample and through the
    delayed path for the odd one; down-sampling runs the even sample through the direct path
    and the odd one through the delayed path, and halves the sum of the direct result with the
    delayed result of the frame before. Both directions run in one pass over the block, with a
    shaping function in between that is handed each frame's two up-sampled samples of both
    channels (see ScalarLanes for the lanes). All four lanes share each instruction: left and
    right, even and odd (the paths' section counts differ by at most one).

    As JUCE does after each block, the all-pass states are snapped to zero at the end of every
    process() call, for both channels, whatever number it processed; the down-sampler's one
    frame of delayed result is not.

    Thread contract: everything belongs to the thread that processes; no allocation after
    construction.
*/
template <typename LaneType>
class BasicHalfBandOversampler
{
public:
    using Lanes = LaneType;
    static constexpr int maximumChannels = 2;

    BasicHalfBandOversampler() : BasicHalfBandOversampler (HalfBandDesign::standard()) {}

    explicit BasicHalfBandOversampler (const HalfBandDesign& design)
    {
        upFilter.set (design.up);
        downFilter.set (design.down);
        reset();
    }

    void reset() noexcept
    {
        upFilter.clear();
        downFilter.clear();
        downDelay = Lanes::all (0.0f);
    }

    /** Up-samples the channels (1 or 2) in place, hands each frame's up-sampled lanes to
        shape (which returns them shaped), and down-samples the result back into the channels.
        The shaping function sees the frames in order. */
    template <typename Shape>
    void process (float* const* channels, int numChannels, int numSamples, Shape&& shape) noexcept
    {
        jassert (numChannels == 1 || numChannels == 2);

        if (numChannels >= 2)
        {
            runWithSections<true> (channels[0], channels[1], numSamples, shape);
        }
        else
        {
            // The right lanes run a copy of the left channel and their result is dropped; the
            // right channel's states are put back afterwards, as a filter that did not run.
            const auto upKept = upFilter.state;
            const auto downKept = downFilter.state;
            const auto delayKept = downDelay;

            runWithSections<false> (channels[0], channels[0], numSamples, shape);

            for (size_t n = 0; n < upKept.size(); ++n)
                upFilter.state[n] = upFilter.state[n].leftFrom (upKept[n]);

            for (size_t n = 0; n < downKept.size(); ++n)
                downFilter.state[n] = downFilter.state[n].leftFrom (downKept[n]);

            downDelay = downDelay.leftFrom (delayKept);
        }

        upFilter.snapToZero();
        downFilter.snapToZero();
    }

private:
    /** One path's sections side by side with the other's: section n holds the direct path's
        coefficient in lanes 0 and 1 and the delayed path's in lanes 2 and 3. When the direct
        path has one section more, its last one runs in lanes 0 and 1 only. */
    struct Cascade
    {
        void set (const HalfBandDesign::Filter& filter) noexcept
        {
            jassert (filter.numDirect == filter.numDelayed || filter.numDirect == filter.numDelayed + 1);
            shared = filter.numDelayed;
            directOnly = filter.numDirect > filter.numDelayed;

            for (int n = 0; n < shared + (directOnly ? 1 : 0); ++n)
                coefficients[(size_t) n] = Lanes::evenOdd (filter.direct[(size_t) n], n < shared ? filter.delayed[(size_t) n] : 0.0f);
        }

        void clear() noexcept
        {
            for (auto& s : state)
                s = Lanes::all (0.0f);
        }

        void snapToZero() noexcept
        {
            for (auto& s : state)
                s = s.snappedToZero();
        }

        static Lanes section (Lanes input, Lanes alpha, Lanes& s) noexcept
        {
            const auto output = alpha * input + s;
            s = input - alpha * output;
            return output;
        }

        Lanes run (Lanes x) noexcept
        {
            for (size_t n = 0; n < (size_t) shared; ++n)
                x = section (x, coefficients[n], state[n]);

            if (directOnly)
                x = section (x, coefficients[(size_t) shared], state[(size_t) shared]).evenFrom (x);

            return x;
        }

        // As FixedCascade's, for run().
        void storeStateTo (Cascade& other) const noexcept { other.state = state; }

        std::array<Lanes, HalfBandDesign::maximumStagesPerPath> coefficients {}, state {};
        int shared = 0;
        bool directOnly = false;
    };

    /** A Cascade of a number of sections known when compiling: its coefficients and states
        are held in locals (and so in registers) for the run of a block. */
    template <int numShared, bool hasDirectOnly>
    struct FixedCascade
    {
        static constexpr size_t count = (size_t) numShared + (hasDirectOnly ? 1 : 0);

        static bool fits (const Cascade& cascade) noexcept { return cascade.shared == numShared && cascade.directOnly == hasDirectOnly; }

        explicit FixedCascade (const Cascade& cascade) noexcept
        {
            for (size_t n = 0; n < count; ++n)
            {
                coefficients[n] = cascade.coefficients[n];
                state[n] = cascade.state[n];
            }
        }

        void storeStateTo (Cascade& cascade) const noexcept
        {
            for (size_t n = 0; n < count; ++n)
                cascade.state[n] = state[n];
        }

        Lanes run (Lanes x) noexcept
        {
            for (size_t n = 0; n < (size_t) numShared; ++n)
                x = Cascade::section (x, coefficients[n], state[n]);

            if constexpr (hasDirectOnly)
                x = Cascade::section (x, coefficients[numShared], state[numShared]).evenFrom (x);

            return x;
        }

        std::array<Lanes, count> coefficients, state;
    };

    // The shape of the standard design: two sections shared by the paths up, with a third for
    // the direct path alone; two shared down.
    using StandardUp = FixedCascade<2, true>;
    using StandardDown = FixedCascade<2, false>;

    template <bool writesRight, typename Shape>
    void runWithSections (float* left, float* right, int numSamples, Shape& shape) noexcept
    {
        if (StandardUp::fits (upFilter) && StandardDown::fits (downFilter))
            run<StandardUp, StandardDown, writesRight> (left, right, numSamples, shape);
        else
            run<Cascade, Cascade, writesRight> (left, right, numSamples, shape);
    }

    template <typename Up, typename Down, bool writesRight, typename Shape>
    void run (float* left, float* right, int numSamples, Shape& shape) noexcept
    {
        // Held in locals so that the compiler keeps them in registers across the loop.
        Up up (upFilter);
        Down down (downFilter);
        auto delay = downDelay;
        const auto half = Lanes::all (0.5f);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto upsampled = up.run (Lanes::frame (left[i], right[i]));
            const auto filtered = down.run (shape (upsampled));
            const auto output = (delay + filtered) * half;
            delay = filtered.oddMovedDown();

            if constexpr (writesRight)
                output.storeFrame (left[i], right[i]);
            else
                output.storeLeft (left[i]);
        }

        up.storeStateTo (upFilter);
        down.storeStateTo (downFilter);
        downDelay = delay;
    }

    Cascade upFilter, downFilter;

    // Lanes 0 and 1: the delayed path's result of the last frame down-sampled, per channel.
    Lanes downDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicHalfBandOversampler)
};

using HalfBandOversampler = BasicHalfBandOversampler<FourLanes>;

} // namespace halvorand
