#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace halvorand
{

/**
    Four floats worked on together: the two channels of an up-sampled frame, each twice (lanes
    0 and 1 hold left and right of the even up-sampled sample, lanes 2 and 3 left and right of
    the odd one). Every operation is the same float operation in each lane, so a lane holds
    the same number as one float worked on alone.

    FourLanes uses SSE2 where JUCE does; ScalarLanes is the plain form for other targets (and
    for the tests that hold both to the same results).
*/
struct ScalarLanes
{
    // clang-format off
    static ScalarLanes of (float a, float b, float c, float d) noexcept  { return { { a, b, c, d } }; }
    static ScalarLanes all (float x) noexcept                            { return of (x, x, x, x); }

    /** Left and right of a frame, in both halves. */
    static ScalarLanes frame (float left, float right) noexcept          { return of (left, right, left, right); }

    /** a for the even up-sampled sample, b for the odd one. */
    static ScalarLanes evenOdd (float a, float b) noexcept               { return of (a, a, b, b); }
    // clang-format on

    // clang-format off
    friend ScalarLanes operator+ (ScalarLanes a, ScalarLanes b) noexcept { return a.zip (b, [] (float x, float y) { return x + y; }); }
    friend ScalarLanes operator- (ScalarLanes a, ScalarLanes b) noexcept { return a.zip (b, [] (float x, float y) { return x - y; }); }
    friend ScalarLanes operator* (ScalarLanes a, ScalarLanes b) noexcept { return a.zip (b, [] (float x, float y) { return x * y; }); }
    friend ScalarLanes operator/ (ScalarLanes a, ScalarLanes b) noexcept { return a.zip (b, [] (float x, float y) { return x / y; }); }
    // clang-format on

    ScalarLanes abs() const noexcept
    {
        return map ([] (float x) { return std::abs (x); });
    }

    /** JUCE's snap to zero of filter states: anything within 1e-8 of 0 (or no number) is 0. */
    ScalarLanes snappedToZero() const noexcept
    {
        return map ([] (float x) { return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f; });
    }

    /** Lanes 0 and 1 of this, lanes 2 and 3 of other. */
    ScalarLanes evenFrom (ScalarLanes other) const noexcept { return of (v[0], v[1], other.v[2], other.v[3]); }

    /** Lanes 2 and 3 moved down to lanes 0 and 1 (and kept in 2 and 3). */
    ScalarLanes oddMovedDown() const noexcept { return of (v[2], v[3], v[2], v[3]); }

    /** Lanes 0 and 2 of this, lanes 1 and 3 of other: the left channel of this with the right of other. */
    ScalarLanes leftFrom (ScalarLanes other) const noexcept { return of (v[0], other.v[1], v[2], other.v[3]); }

    void storeFrame (float& left, float& right) const noexcept
    {
        left = v[0];
        right = v[1];
    }

    void storeLeft (float& left) const noexcept { left = v[0]; }

    template <typename Function>
    ScalarLanes map (Function&& fn) const noexcept
    {
        return of (fn (v[0]), fn (v[1]), fn (v[2]), fn (v[3]));
    }

    template <typename Function>
    ScalarLanes zip (ScalarLanes other, Function&& fn) const noexcept
    {
        return of (fn (v[0], other.v[0]), fn (v[1], other.v[1]), fn (v[2], other.v[2]), fn (v[3], other.v[3]));
    }

    std::array<float, 4> v;
};

#if JUCE_USE_SSE_INTRINSICS
struct SseLanes
{
    // clang-format off
    static SseLanes of (float a, float b, float c, float d) noexcept  { return { _mm_setr_ps (a, b, c, d) }; }
    static SseLanes all (float x) noexcept                            { return { _mm_set1_ps (x) }; }
    static SseLanes evenOdd (float a, float b) noexcept               { return { _mm_setr_ps (a, a, b, b) }; }
    // clang-format on

    static SseLanes frame (float left, float right) noexcept
    {
        const auto pair = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
        return { _mm_movelh_ps (pair, pair) };
    }

    // clang-format off
    friend SseLanes operator+ (SseLanes a, SseLanes b) noexcept  { return { _mm_add_ps (a.v, b.v) }; }
    friend SseLanes operator- (SseLanes a, SseLanes b) noexcept  { return { _mm_sub_ps (a.v, b.v) }; }
    friend SseLanes operator* (SseLanes a, SseLanes b) noexcept  { return { _mm_mul_ps (a.v, b.v) }; }
    friend SseLanes operator/ (SseLanes a, SseLanes b) noexcept  { return { _mm_div_ps (a.v, b.v) }; }

    SseLanes abs() const noexcept                     { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), v) }; }
    SseLanes evenFrom (SseLanes other) const noexcept { return { _mm_shuffle_ps (v, other.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }
    SseLanes oddMovedDown() const noexcept            { return { _mm_movehl_ps (v, v) }; }
    // clang-format on

    SseLanes snappedToZero() const noexcept
    {
        // A comparison with no number is false: a NaN is snapped too.
        const auto outside = _mm_or_ps (_mm_cmplt_ps (v, _mm_set1_ps (-1.0e-8f)), _mm_cmpgt_ps (v, _mm_set1_ps (1.0e-8f)));
        return { _mm_and_ps (v, outside) };
    }

    SseLanes leftFrom (SseLanes other) const noexcept
    {
        const auto leftLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));
        return { _mm_or_ps (_mm_and_ps (leftLanes, v), _mm_andnot_ps (leftLanes, other.v)) };
    }

    void storeFrame (float& left, float& right) const noexcept
    {
        _mm_store_ss (&left, v);
        _mm_store_ss (&right, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    void storeLeft (float& left) const noexcept { _mm_store_ss (&left, v); }

    template <typename Function>
    SseLanes map (Function&& fn) const noexcept
    {
        alignas (16) float x[4];
        _mm_store_ps (x, v);
        return of (fn (x[0]), fn (x[1]), fn (x[2]), fn (x[3]));
    }

    __m128 v;
};

using FourLanes = SseLanes;
#else
using FourLanes = ScalarLanes;
#endif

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
