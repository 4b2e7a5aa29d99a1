#include "VDQStereoizerProcessor.h"

#include <algorithm>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace
{
// Centres of the side signal's all-pass sections, in the order the side runs through them.
constexpr double allPassFrequencies[] { 354.0, 455.0, 953.0, 870.0 };

constexpr float amountRampSeconds = 0.05f;

// The longest comb delay of the mode table (Mode II's third comb), in ms.
constexpr double longestCombMs = 16.5;

/** Room for the longest comb delay at the rate, and for the delay of construction. */
int combLengthFor (int rate)
{
    return std::max (70, (int) std::ceil ((double) rate * longestCombMs / 1000.0)) + 1;
}

bool isFinite (float value) noexcept { return std::isfinite (value); }
} // namespace

VDQStereoizerProcessor::VDQStereoizerProcessor()
    : combs { juce::FeedbackDelayLine (combLengthFor ((int) sampleRate)), juce::FeedbackDelayLine (combLengthFor ((int) sampleRate)),
              juce::FeedbackDelayLine (combLengthFor ((int) sampleRate)) }
{
    designAllPasses();
    sideHighPass.design (200.0, 1.0, 1.0, juce::RbjBiquad::highPass, sampleRate);
    applyMode (0);
    applyTone (50.0f);
}

VDQStereoizerProcessor::~VDQStereoizerProcessor() = default;

//==============================================================================
void VDQStereoizerProcessor::setMode (int newMode) noexcept
{
    mode.store (newMode);
}

void VDQStereoizerProcessor::setTone (float newTone) noexcept
{
    if (isFinite (newTone))
        tone.store (juce::jlimit (0.0f, 100.0f, newTone));
}

void VDQStereoizerProcessor::setAmount (float newAmount) noexcept
{
    if (isFinite (newAmount))
        amount.store (juce::jlimit (0.0f, 100.0f, newAmount));
}

int VDQStereoizerProcessor::getCombDelaySamples (int comb) const noexcept
{
    return juce::isPositiveAndBelow (comb, numCombs) ? combs[(size_t) comb].getDelaySamples() : 0;
}

//==============================================================================
void VDQStereoizerProcessor::designAllPasses() noexcept
{
    for (size_t i = 0; i < allPasses.size(); ++i)
        allPasses[i].design (allPassFrequencies[i], 1.0, 1.0, juce::RbjBiquad::allPass, sampleRate);
}

void VDQStereoizerProcessor::applyMode (int newMode) noexcept
{
    appliedMode = newMode;

    // clang-format off
    // A delay that a row leaves out keeps its value; the row's mix makes that comb silent.
    switch (newMode)
    {
        case 0:
            comb1Mix = 0.0; comb2Scale = 1.0; comb3Mix = 0.0;
            combs[1].setDelayMs (8.5);
            break;
        case 1:
            comb1Mix = 0.0; comb2Scale = 1.0; comb3Mix = 0.5;
            combs[1].setDelayMs (7.4);
            combs[2].setDelayMs (16.5);
            break;
        case 2:
            comb1Mix = 1.0; comb2Scale = 0.707; comb3Mix = 0.5;
            combs[0].setDelayMs (1.43);
            combs[1].setDelayMs (8.53);
            combs[2].setDelayMs (15.0);
            break;
        default:
            break;
    }
    // clang-format on
}

void VDQStereoizerProcessor::applyTone (float newTone) noexcept
{
    appliedTone = newTone;

    const auto t = (double) newTone / 100.0;
    sideHighPass.design (std::min (0.49 * sampleRate, 400.0 - 380.0 * t), sideHighPass.getGain(), sideHighPass.getQ(),
                         sideHighPass.getType(), sampleRate);
    toneLowPass.setCutoff (16000.0 * t + 4000.0);
    sideGain = 2.0 - t;
}

void VDQStereoizerProcessor::applyPendingSettings() noexcept
{
    if (const auto m = mode.load(); m != appliedMode)
        applyMode (m);

    if (const auto t = tone.load(); t != appliedTone)
        applyTone (t);

    if (const auto a = amount.load(); a != amountSmoother.getTargetValue())
        amountSmoother.setTargetValue (a);
}

//==============================================================================
void VDQStereoizerProcessor::prepare (double newSampleRate, int newMaximumBlockSize)
{
    juce::VDQProcessorBase::prepare (newSampleRate, newMaximumBlockSize);

    // Every design follows the host's rate, so the widening sounds the same at any rate.
    const auto integerRate = (int) sampleRate;

    // The combs hold what the longest delay of the modes needs at this rate, no more.
    for (auto& comb : combs)
    {
        comb.setLength (combLengthFor (integerRate));
        comb.setSampleRate (integerRate);
    }

    outputFade.setSampleRate (integerRate);
    toneLowPass.setSampleRate (integerRate);
    designAllPasses();
    applyMode (mode.load());
    applyTone (tone.load());

    amountRampSteps = (int) std::floor ((double) amountRampSeconds * sampleRate);
    amountSmoother.reset (amountRampSteps);
    amountSmoother.setCurrentAndTargetValue (amount.load());
}

void VDQStereoizerProcessor::reset()
{
    juce::VDQProcessorBase::reset();

    for (auto& comb : combs)
        comb.clear();

    highPassState = {};
    allPassStates = {};

    toneLowPass.reset();
}

//==============================================================================
/**
    One block's run of the side chain: the combs on the way in, the four all-passes, then the
    third comb, the tone low-pass, the high-pass, the amount and the fade on the way out, with
    the coefficients held in the chain and the states that move per frame in a Running copy
    (kept in registers while frames run). Audio thread; its end hands the states back.
*/
struct VDQStereoizerProcessor::SideChain
{
    using Coefficients = juce::RbjBiquad::Coefficients;

    static double flush (double value) noexcept { return juce::RbjBiquad::flushDenormal (value); }

    /** One step of a section: the arithmetic of RbjBiquad::processSample. */
    static double runSection (const Coefficients& c, SectionState& s, double x) noexcept
    {
        x = flush (x);
        const auto y = flush (c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2);
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    /** A comb's buffer and write position while a block runs. */
    struct CombCursor
    {
        explicit CombCursor (juce::FeedbackDelayLine& comb) noexcept
            : buffer (comb.getSamples()),
              length (comb.getLength()),
              delay (comb.getDelaySamples()),
              feedback (comb.getFeedback()),
              write (comb.getWriteIndex()),
              read (write - delay < 0 ? write - delay + length : write - delay)
        {
        }

        /** Frames that may go through advance<false>() before a position has to wrap. */
        int framesBeforeWrap() const noexcept { return std::min (length - 1 - write, length - 1 - read); }

        double process (double x) noexcept { return delay == 0 ? x : advance<true> (x); }

        /** One frame in and one out, for a delay above 0; a frame that may not wrap skips the checks. */
        template <bool mayWrap>
        double advance (double x) noexcept
        {
            ++write;
            ++read;

            if constexpr (mayWrap)
            {
                if (write >= length)
                    write = 0;

                if (read >= length)
                    read = 0;
            }

            // The line's feedback, 0, still multiplies what comes out: a value that is not a
            // number or infinite goes round once more, as it always has.
            const auto out = (double) buffer[read];
            buffer[write] = (float) (out * feedback + x);
            return out;
        }

        float* buffer;
        int length, delay;
        double feedback;
        // The newest frame's position and the one it read, delay frames behind.
        int write, read;
    };

    /** What moves from frame to frame outside the all-passes. */
    struct Running
    {
        std::array<CombCursor, numCombs> combs;
        double toneState, fadeState;
        SectionState highPass;
    };

    SideChain (VDQStereoizerProcessor& owner, float* leftToUse, float* rightToUse, bool stereoInput) noexcept
        : p (owner),
          left (leftToUse),
          right (rightToUse),
          stereo (stereoInput),
          comb1Mix (owner.comb1Mix),
          comb2Scale (owner.comb2Scale),
          comb3Mix (owner.comb3Mix),
          sideGain (owner.sideGain),
          toneC (owner.toneLowPass.getCoefficient()),
          toneOneMinusC (1.0 - toneC),
          fadeC (owner.outputFade.getCoefficient()),
          fadeOneMinusC (1.0 - fadeC),
          // Once the fade stands still, every further step gives the same value.
          fadeSettled (flush (fadeOneMinusC * owner.outputFade.getState() + fadeC * 1.0) == owner.outputFade.getState()),
          highPass (owner.sideHighPass.getCoefficients()),
          running { { CombCursor (owner.combs[0]), CombCursor (owner.combs[1]), CombCursor (owner.combs[2]) },
                    owner.toneLowPass.getState(),
                    owner.outputFade.getState(),
                    owner.highPassState }
    {
        for (size_t k = 0; k < allPass.size(); ++k)
            allPass[k] = owner.allPasses[k].getCoefficients();
    }

    ~SideChain() noexcept
    {
        for (size_t c = 0; c < p.combs.size(); ++c)
            p.combs[c].setWriteIndex (running.combs[c].write);

        p.toneLowPass.reset (running.toneState);
        p.outputFade.reset (running.fadeState);
        p.highPassState = running.highPass;
    }

    /** The side signal of frame i before the all-passes: the mid through the first two combs. */
    double head (Running& r, int i) const noexcept
    {
        return head (r, i, [] (CombCursor& comb, double x) { return comb.process (x); });
    }

    template <typename RunComb>
    double head (Running& r, int i, RunComb&& runComb) const noexcept
    {
        const auto x0 = (double) left[i];
        double a, b;

        if (stereo)
        {
            const auto mid = x0 + (double) right[i];
            a = runComb (r.combs[0], mid) * 0.5 * comb1Mix;
            b = runComb (r.combs[1], mid) * 0.5;
        }
        else
        {
            a = runComb (r.combs[0], x0) * comb1Mix;
            b = runComb (r.combs[1], x0);
        }

        return a - b * comb2Scale;
    }

    double allPassStep (size_t k, double x) noexcept { return runSection (allPass[k], p.allPassStates[k], x); }

    /** Frame i from the last all-pass's output on; frames arrive in order. */
    template <bool ramping>
    void tail (Running& r, int i, double side) noexcept
    {
        tail<ramping> (r, i, side, [] (CombCursor& comb, double x) { return comb.process (x); });
    }

    template <bool ramping, typename RunComb>
    void tail (Running& r, int i, double side, RunComb&& runComb) noexcept
    {
        side -= runComb (r.combs[2], side) * comb3Mix;
        r.toneState = flush (toneOneMinusC * r.toneState + toneC * flush (side));
        side = runSection (highPass, r.highPass, r.toneState);

        const auto x0 = (double) left[i];
        const auto x1 = stereo ? (double) right[i] : x0;
        auto outLeft = x0, outRight = x1;

        if constexpr (ramping)
        {
            const auto w = p.amountSmoother.getNextValue();

            if (w > 0.0f)
            {
                // The power only changes while the amount ramps.
                if (w != p.scaledAmount)
                {
                    p.scaledAmount = w;
                    p.sideScale = (double) std::pow (w / 100.0f, 1.5f);
                }

                // The fade scales the side only: the dry signal keeps its level while the side
                // signal comes in.
                const auto s = p.sideScale * sideGain * side * fade (r);
                outLeft += s;
                outRight -= s;
            }
        }
        else
        {
            const auto s = steadyScale * side * fade (r);
            outLeft += s;
            outRight -= s;
        }

        if (right == nullptr)
        {
            left[i] = (float) ((outLeft + outRight) * 0.5);
        }
        else
        {
            left[i] = (float) outLeft;
            right[i] = (float) outRight;
        }
    }

    /** For a block whose amount stands still (and is above 0): the power and its product with
        the side gain, the first factors of every frame's side. */
    void holdAmount (float w) noexcept
    {
        if (w != p.scaledAmount)
        {
            p.scaledAmount = w;
            p.sideScale = (double) std::pow (w / 100.0f, 1.5f);
        }

        steadyScale = p.sideScale * sideGain;
    }

    double fade (Running& r) const noexcept
    {
        if (! fadeSettled)
            r.fadeState = flush (fadeOneMinusC * r.fadeState + fadeC * 1.0);

        return r.fadeState;
    }

    /** Frames [first, first + count) one after the other through the whole chain. */
    template <bool ramping>
    void runFrames (Running& r, int first, int count) noexcept
    {
        for (int i = first; i < first + count; ++i)
        {
            auto side = head (r, i);

            for (size_t k = 0; k < allPass.size(); ++k)
                side = allPassStep (k, side);

            tail<ramping> (r, i, side);
        }
    }

    template <bool ramping>
    void run (int numSamples) noexcept;

    VDQStereoizerProcessor& p;
    float* const left;
    float* const right;
    const bool stereo;
    const double comb1Mix, comb2Scale, comb3Mix, sideGain;
    const double toneC, toneOneMinusC;
    const double fadeC, fadeOneMinusC;
    const bool fadeSettled;
    double steadyScale = 0.0;
    std::array<Coefficients, 4> allPass;
    const Coefficients highPass;
    Running running;
};

#if JUCE_USE_SSE_INTRINSICS
namespace
{
/** Two sections side by side, one in each lane: the same products and sums as runSection. */
struct SectionPair
{
    using Coefficients = juce::RbjBiquad::Coefficients;

    template <typename State>
    SectionPair (const Coefficients& first, const Coefficients& second, const State& firstState, const State& secondState) noexcept
        : b0 (_mm_set_pd (second.b0, first.b0)),
          b1 (_mm_set_pd (second.b1, first.b1)),
          b2 (_mm_set_pd (second.b2, first.b2)),
          a1 (_mm_set_pd (second.a1, first.a1)),
          a2 (_mm_set_pd (second.a2, first.a2)),
          x1 (_mm_set_pd (secondState.x1, firstState.x1)),
          x2 (_mm_set_pd (secondState.x2, firstState.x2)),
          y1 (_mm_set_pd (secondState.y1, firstState.y1)),
          y2 (_mm_set_pd (secondState.y2, firstState.y2))
    {
    }

    template <typename State>
    void store (State& firstState, State& secondState) const noexcept
    {
        _mm_storel_pd (&firstState.x1, x1);
        _mm_storeh_pd (&secondState.x1, x1);
        _mm_storel_pd (&firstState.x2, x2);
        _mm_storeh_pd (&secondState.x2, x2);
        _mm_storel_pd (&firstState.y1, y1);
        _mm_storeh_pd (&secondState.y1, y1);
        _mm_storel_pd (&firstState.y2, y2);
        _mm_storeh_pd (&secondState.y2, y2);
    }

    /** A lane whose exponent bits are all zero (a denormal or a zero) becomes 0, as
        RbjBiquad::flushDenormal does; the rare lane that needs it takes the branch. */
    static __m128d flush (__m128d v) noexcept
    {
        const auto exponent = _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x ((long long) 0x7ff0000000000000ull)));
        const auto tiny = _mm_cmpeq_pd (exponent, _mm_setzero_pd());

        if (_mm_movemask_pd (tiny) != 0)
            v = _mm_andnot_pd (tiny, v);

        return v;
    }

    void run (__m128d x) noexcept
    {
        auto y = _mm_mul_pd (b0, x);
        y = _mm_add_pd (y, _mm_mul_pd (b1, x1));
        y = _mm_add_pd (y, _mm_mul_pd (b2, x2));
        y = _mm_sub_pd (y, _mm_mul_pd (a1, y1));
        y = _mm_sub_pd (y, _mm_mul_pd (a2, y2));
        y = flush (y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    __m128d b0, b1, b2, a1, a2;
    __m128d x1, x2, y1, y2;
};
} // namespace
#endif

template <bool ramping>
void VDQStereoizerProcessor::SideChain::run (int numSamples) noexcept
{
#if JUCE_USE_SSE_INTRINSICS
    // The stages run skewed: in one step the first all-pass takes frame i, the second frame
    // i - 2, the third i - 4, the fourth i - 6 and the way out i - 8, so that no stage waits
    // for the one before it within the step. Each stage's input is then its predecessor's
    // output of two steps ago, its y2. The first and the last steps of a block, where the
    // skew has stages with nothing to do, run stage by stage in plain arithmetic.
    constexpr int depth = 8;

    // The states that move per frame, in locals while the frames run.
    auto r = running;

    const auto passesThrough = [] (const CombCursor& comb) { return comb.delay == 0; };

    if (numSamples < 2 * depth || std::any_of (r.combs.begin(), r.combs.end(), passesThrough))
    {
        runFrames<ramping> (r, 0, numSamples);
        running = r;
        return;
    }

    auto& states = p.allPassStates;

    // The first steps: the frames the skew gives each all-pass before every stage has one.
    {
        std::array<double, depth> frames;

        for (int i = 0; i < depth; ++i)
            frames[(size_t) i] = head (r, i);

        for (size_t k = 0; k < allPass.size(); ++k)
            for (size_t i = 0; i < depth - 2 * k; ++i)
                frames[i] = allPassStep (k, frames[i]);
    }

    SectionPair first (allPass[0], allPass[1], states[0], states[1]);
    SectionPair second (allPass[2], allPass[3], states[2], states[3]);

    const auto step = [&] (int i, auto mayWrap) {
        const auto runComb = [] (CombCursor& comb, double x) { return comb.advance<decltype (mayWrap)::value> (x); };
        // The first all-pass's input is flushed as its section does; the others take outputs
        // that are flushed already.
        const auto in = _mm_set_sd (flush (head (r, i, runComb)));
        const auto out = _mm_cvtsd_f64 (_mm_unpackhi_pd (second.y2, second.y2));
        const auto secondIn = _mm_shuffle_pd (first.y2, second.y2, 1);
        first.run (_mm_unpacklo_pd (in, first.y2));
        second.run (secondIn);
        tail<ramping> (r, i - depth, out, runComb);
    };

    // In runs of frames where no comb position wraps, the combs go without the checks.
    for (int i = depth; i < numSamples;)
    {
        auto frames = numSamples - i;

        for (const auto& comb : r.combs)
            frames = std::min (frames, comb.framesBeforeWrap());

        if (frames == 0)
        {
            step (i++, std::true_type {});
            continue;
        }

        for (const auto end = i + frames; i < end; ++i)
            step (i, std::false_type {});
    }

    first.store (states[0], states[1]);
    second.store (states[2], states[3]);

    // The last frames: each all-pass's two newest outputs, then what it still owes.
    std::array<double, depth> frames { states[0].y2, states[0].y1 };
    size_t count = 2;

    for (size_t k = 1; k < allPass.size(); ++k)
    {
        std::array<double, depth> next { states[k].y2, states[k].y1 };

        for (size_t i = 0; i < count; ++i)
            next[2 + i] = allPassStep (k, frames[i]);

        frames = next;
        count += 2;
    }

    for (int i = 0; i < depth; ++i)
        tail<ramping> (r, numSamples - depth + i, frames[(size_t) i]);

    running = r;
#else
    auto r = running;
    runFrames<ramping> (r, 0, numSamples);
    running = r;
#endif
}

void VDQStereoizerProcessor::process (float**, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    applyPendingSettings();

    // Gated on the ramp, not on the stored amount: a width returning to 0 fades its side
    // signal out instead of dropping it in one sample.
    if (! amountSmoother.isSmoothing() && amountSmoother.getTargetValue() <= 0.0f)
        return;

    if (numOutputChannels <= 0 || numSamples <= 0)
        return;

    jassert (numInputChannels <= numOutputChannels);
    const auto stereo = numInputChannels >= 2 && numOutputChannels >= 2;
    SideChain chain (*this, output[0], numOutputChannels >= 2 ? output[1] : nullptr, stereo);

    if (amountSmoother.isSmoothing())
    {
        chain.run<true> (numSamples);
    }
    else
    {
        chain.holdAmount (amountSmoother.getTargetValue());
        chain.run<false> (numSamples);
    }
}
