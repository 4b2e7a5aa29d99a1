#include "VDQStereoizerProcessor.h"

#include "AvxPaths.h"
#include "SimdLanes.h"

#include <algorithm>
#include <cmath>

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

    Where the build has SSE2, a block runs in pieces of up to pieceLength frames: the first
    two combs for the whole piece in the lanes of a register, then the all-passes skewed in
    lanes (all four in one AVX register, or two SSE2 ones) with the third comb, the tone
    low-pass and the high-pass taking each frame as it leaves them, so that the recursions of
    the all-passes and of the way out overlap; then the amount and the fade in lanes again.
    Each frame still sees the same operations in the same order, so the output is the same
    bit for bit as running each frame through the whole chain before the next.
*/
struct VDQStereoizerProcessor::SideChain
{
    using Coefficients = juce::RbjBiquad::Coefficients;

    static double flush (double value) noexcept { return juce::RbjBiquad::flushDenormal (value); }

    /** One step of a section: the arithmetic of RbjBiquad::processSample. */
    static double runSection (const Coefficients& c, SectionState& s, double x) noexcept
    {
        return runFlushedSection (c, s, flush (x), [] (double y) { return flush (y); });
    }

    /** The step after the input's flush, with the output flushed by flushOutput. */
    template <typename Flush>
    static double runFlushedSection (const Coefficients& c, SectionState& s, double x, Flush&& flushOutput) noexcept
    {
        const auto y = flushOutput (c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2);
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

        /** The next frame's sample to read and its place to write, for lanes that take
            several frames at once: a frame that reads at most as many frames behind as the
            lanes hold always finds what an earlier lane group wrote. */
        const float* nextRead() const noexcept { return buffer + read + 1; }
        float* nextWrite() const noexcept { return buffer + write + 1; }

        void skip (int frames) noexcept
        {
            write += frames;
            read += frames;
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
        side -= r.combs[2].process (side) * comb3Mix;
        r.toneState = flush (toneOneMinusC * r.toneState + toneC * flush (side));
        emit<ramping> (r, i, runSection (highPass, r.highPass, r.toneState));
    }

    /** Frame i's output from the high-pass's output: the amount, the fade, left and right. */
    template <bool ramping>
    void emit (Running& r, int i, double side) noexcept
    {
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

#if JUCE_USE_SSE_INTRINSICS
    // The skew of the all-passes: in one step the first takes frame i, the second frame i - 2,
    // the third i - 4 and the fourth i - 6, so that no section waits for the one before it
    // within the step; each section's input is its predecessor's output of two steps ago.
    static constexpr int skewDepth = 8;

    // The frames of one piece; an array of them lives on the stack while it runs (2 kB).
    static constexpr int pieceLength = 256;

    // A piece's steps in one form of lanes: the way in and the way out are one kernel over the
    // lane type (headInLanes, emitInLanes), the all-passes lie across the registers as each
    // width allows.
    struct Sse2Form;
#if VDQ_HAS_AVX_PATHS
    struct AvxForm;
#endif

    template <bool ramping, typename Form>
    void runPiece (Running& r, int first, int count) noexcept;

    template <typename Lanes>
    void headInLanes (Running& r, int first, double* side, int count) noexcept;

    template <typename Lanes>
    void emitInLanes (Running& r, int first, const double* side, int count) noexcept;

    template <typename Lanes>
    struct SectionLanes;

    /** The flush of flushDenormal without a branch, for the frame-by-frame recursions. */
    static double flushInLane (double value) noexcept
    {
        return _mm_cvtsd_f64 (VDQ::Sse2Double2 { _mm_set_sd (value) }.flushed().v);
    }

    /** The way out of one frame after the all-passes, up to the amount: the third comb, the
        tone low-pass and the high-pass, whose states a piece holds here (in registers while
        the all-passes run beside it, so that the recursions of both overlap). */
    struct FrameTail
    {
        CombCursor comb;
        double mix, toneC, toneOneMinusC, tone;
        Coefficients highPass;
        SectionState state;

        double next (double side) noexcept
        {
            side -= comb.advance<true> (side) * mix;
            tone = flushInLane (toneOneMinusC * tone + toneC * flushInLane (side));

            // The tone's output is flushed already: the high-pass's own flush of its input
            // would give the same value.
            return runFlushedSection (highPass, state, tone, [] (double y) { return flushInLane (y); });
        }
    };
#endif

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
/**
    The first two combs into the all-passes' input (flushed, as the first all-pass does),
    Lanes::size frames at a time. Every lane does what the plain chain does to its frame; a
    frame where a comb's position wraps goes alone.
*/
template <typename Lanes>
void VDQStereoizerProcessor::SideChain::headInLanes (Running& r, int first, double* side, int count) noexcept
{
    constexpr auto lanes = Lanes::size;
    auto& comb0 = r.combs[0];
    auto& comb1 = r.combs[1];
    const auto half = Lanes::all (0.5);
    const auto mix1 = Lanes::all (comb1Mix);
    const auto scale2 = Lanes::all (comb2Scale);
    const auto feedback0 = Lanes::all (comb0.feedback), feedback1 = Lanes::all (comb1.feedback);
    const float* l = left + first;
    const float* rt = stereo ? right + first : nullptr;

    for (int i = 0; i < count;)
    {
        // The frames from i on that both lines take before a position wraps, in whole lane groups.
        const auto together = std::min ({ count - i, comb0.framesBeforeWrap(), comb1.framesBeforeWrap() }) / lanes * lanes;

        if (together == 0)
        {
            side[i] = flushInLane (head (r, first + i, [] (CombCursor& line, double x) { return line.advance<true> (x); }));
            ++i;
            continue;
        }

        const auto* read0 = comb0.nextRead() - i;
        const auto* read1 = comb1.nextRead() - i;
        auto* write0 = comb0.nextWrite() - i;
        auto* write1 = comb1.nextWrite() - i;
        const auto end = i + together;

        if (rt != nullptr)
        {
            for (; i < end; i += lanes)
            {
                const auto mid = Lanes::load (l + i) + Lanes::load (rt + i);
                const auto out0 = Lanes::load (read0 + i);
                const auto out1 = Lanes::load (read1 + i);
                (out0 * feedback0 + mid).store (write0 + i);
                (out1 * feedback1 + mid).store (write1 + i);
                const auto a = out0 * half * mix1;
                const auto b = out1 * half;
                (a - b * scale2).flushed().store (side + i);
            }
        }
        else
        {
            for (; i < end; i += lanes)
            {
                const auto x = Lanes::load (l + i);
                const auto out0 = Lanes::load (read0 + i);
                const auto out1 = Lanes::load (read1 + i);
                (out0 * feedback0 + x).store (write0 + i);
                (out1 * feedback1 + x).store (write1 + i);
                (out0 * mix1 - out1 * scale2).flushed().store (side + i);
            }
        }

        comb0.skip (together);
        comb1.skip (together);
    }
}

/**
    The side, scaled by the standing amount and the settled fade, into left and right,
    Lanes::size frames at a time; the frames left over go one by one.
*/
template <typename Lanes>
void VDQStereoizerProcessor::SideChain::emitInLanes (Running& r, int first, const double* side, int count) noexcept
{
    jassert (fadeSettled);
    const auto scale = Lanes::all (steadyScale);
    const auto fade = Lanes::all (r.fadeState);
    auto* l = left + first;
    auto* rt = right != nullptr ? right + first : nullptr;
    const auto* other = stereo ? rt : l;
    int i = 0;

    for (; i + Lanes::size <= count; i += Lanes::size)
    {
        const auto s = scale * Lanes::load (side + i) * fade;
        const auto outLeft = Lanes::load (l + i) + s;
        const auto outRight = Lanes::load (other + i) - s;

        if (rt == nullptr)
        {
            ((outLeft + outRight) * Lanes::all (0.5)).store (l + i);
        }
        else
        {
            outLeft.store (l + i);
            outRight.store (rt + i);
        }
    }

    for (; i < count; ++i)
        emit<false> (r, first + i, side[i]);
}

/** Sections side by side, one to a lane of Lanes: their coefficients, and a step of all. */
template <typename Lanes>
struct VDQStereoizerProcessor::SideChain::SectionLanes
{
    Lanes b0, b1, b2, a1, a2;

    /** One step with the states' roles given: x1 and y1 the newest, x2 and y2 the ones
        before, which take the new input and output (so that two steps swap the roles back).
        Forced inline: the AVX form's step calls it, and clang inlines only the calls written
        in a VDQ_AVX_KERNEL entry itself. */
    forcedinline void run (const Lanes& in, Lanes& x1, Lanes& x2, Lanes& y1, Lanes& y2) const noexcept
    {
        const auto y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = in;
        y2 = y.flushed();
    }
};

/**
    Two doubles to a register: the way in and out two frames at a time, the four all-passes in
    two registers of two sections each.
*/
struct VDQStereoizerProcessor::SideChain::Sse2Form
{
    using Lanes = VDQ::Sse2Double2;
    using Pair = SectionLanes<Lanes>;

    static void head (SideChain& chain, Running& r, int first, double* side, int count) noexcept
    {
        chain.headInLanes<Lanes> (r, first, side, count);
    }

    static void emit (SideChain& chain, Running& r, int first, const double* side, int count) noexcept
    {
        chain.emitInLanes<Lanes> (r, first, side, count);
    }

    static Pair pairOf (const Coefficients& first, const Coefficients& second) noexcept
    {
        return { Lanes::of (first.b0, second.b0), Lanes::of (first.b1, second.b1), Lanes::of (first.b2, second.b2),
                 Lanes::of (first.a1, second.a1), Lanes::of (first.a2, second.a2) };
    }

    static void storePair (Lanes lanes, double& first, double& second) noexcept
    {
        _mm_storel_pd (&first, lanes.v);
        _mm_storeh_pd (&second, lanes.v);
    }

    /** One step of the four sections in two pairs, the states' roles as in SectionLanes::run. */
    static double step (const Pair& c, const Pair& d, const double* side, int i, Lanes& x1, Lanes& x2, Lanes& y1, Lanes& y2, Lanes& u1,
                        Lanes& u2, Lanes& v1, Lanes& v2) noexcept
    {
        const auto out = _mm_cvtsd_f64 (_mm_unpackhi_pd (v2.v, v2.v));
        const Lanes in { _mm_unpacklo_pd (_mm_load_sd (side + i), y2.v) };
        const Lanes secondIn { _mm_shuffle_pd (y2.v, v2.v, 1) };
        c.run (in, x1, x2, y1, y2);
        d.run (secondIn, u1, u2, v1, v2);
        return out;
    }

    /** The all-passes over frames [skewDepth, count): frame i goes in, frame i - skewDepth
        comes out of the last one and through the tail into its place. */
    static void allPasses (SideChain& chain, double* side, int count, FrameTail& tail) noexcept
    {
        auto t = tail;
        auto& s = chain.p.allPassStates;
        const auto c = pairOf (chain.allPass[0], chain.allPass[1]), d = pairOf (chain.allPass[2], chain.allPass[3]);
        auto x1 = Lanes::of (s[0].x1, s[1].x1), x2 = Lanes::of (s[0].x2, s[1].x2);
        auto y1 = Lanes::of (s[0].y1, s[1].y1), y2 = Lanes::of (s[0].y2, s[1].y2);
        auto u1 = Lanes::of (s[2].x1, s[3].x1), u2 = Lanes::of (s[2].x2, s[3].x2);
        auto v1 = Lanes::of (s[2].y1, s[3].y1), v2 = Lanes::of (s[2].y2, s[3].y2);
        int i = skewDepth;

        for (; i + 2 <= count; i += 2)
        {
            side[i - skewDepth] = t.next (step (c, d, side, i, x1, x2, y1, y2, u1, u2, v1, v2));
            side[i + 1 - skewDepth] = t.next (step (c, d, side, i + 1, x2, x1, y2, y1, u2, u1, v2, v1));
        }

        if (i < count)
        {
            side[i - skewDepth] = t.next (step (c, d, side, i, x1, x2, y1, y2, u1, u2, v1, v2));
            std::swap (x1, x2);
            std::swap (y1, y2);
            std::swap (u1, u2);
            std::swap (v1, v2);
        }

        storePair (x1, s[0].x1, s[1].x1);
        storePair (x2, s[0].x2, s[1].x2);
        storePair (y1, s[0].y1, s[1].y1);
        storePair (y2, s[0].y2, s[1].y2);
        storePair (u1, s[2].x1, s[3].x1);
        storePair (u2, s[2].x2, s[3].x2);
        storePair (v1, s[2].y1, s[3].y1);
        storePair (v2, s[2].y2, s[3].y2);
        tail = t;
    }
};
#endif

#if JUCE_USE_SSE_INTRINSICS && VDQ_HAS_AVX_PATHS
/**
    Four doubles to a register: the way in and out four frames at a time; the four all-passes
    share one register, a section to a lane, and each step moves the first three sections'
    outputs of two steps ago up one lane (one shuffle across the register's halves, one within
    them) under the new frame.
*/
struct VDQStereoizerProcessor::SideChain::AvxForm
{
    using Lanes = VDQ::AvxDouble4;
    using Quad = SectionLanes<Lanes>;

    VDQ_AVX_KERNEL static void head (SideChain& chain, Running& r, int first, double* side, int count) noexcept
    {
        chain.headInLanes<Lanes> (r, first, side, count);
    }

    VDQ_AVX_KERNEL static void emit (SideChain& chain, Running& r, int first, const double* side, int count) noexcept
    {
        chain.emitInLanes<Lanes> (r, first, side, count);
    }

    /** One step with the states' roles as in SectionLanes::run. */
    VDQ_AVX_FUNCTION static double step (const Quad& c, const double* side, int i, Lanes& x1, Lanes& x2, Lanes& y1, Lanes& y2) noexcept
    {
        const auto upper = _mm256_extractf128_pd (y2.v, 1);
        const auto out = _mm_cvtsd_f64 (_mm_unpackhi_pd (upper, upper));
        // [frame i, y2 of the first, of the second, of the third section]
        const auto lower = _mm256_permute2f128_pd (_mm256_castpd128_pd256 (_mm_load_sd (side + i)), y2.v, 0x20);
        const Lanes in { _mm256_shuffle_pd (lower, y2.v, 0x4) };
        c.run (in, x1, x2, y1, y2);
        return out;
    }

    /** As Sse2Form::allPasses. */
    VDQ_AVX_KERNEL static void allPasses (SideChain& chain, double* side, int count, FrameTail& tail) noexcept
    {
        auto t = tail;
        auto& s = chain.p.allPassStates;
        const auto& k = chain.allPass;
        const Quad c { Lanes::of (k[0].b0, k[1].b0, k[2].b0, k[3].b0), Lanes::of (k[0].b1, k[1].b1, k[2].b1, k[3].b1),
                       Lanes::of (k[0].b2, k[1].b2, k[2].b2, k[3].b2), Lanes::of (k[0].a1, k[1].a1, k[2].a1, k[3].a1),
                       Lanes::of (k[0].a2, k[1].a2, k[2].a2, k[3].a2) };
        auto x1 = Lanes::of (s[0].x1, s[1].x1, s[2].x1, s[3].x1), x2 = Lanes::of (s[0].x2, s[1].x2, s[2].x2, s[3].x2);
        auto y1 = Lanes::of (s[0].y1, s[1].y1, s[2].y1, s[3].y1), y2 = Lanes::of (s[0].y2, s[1].y2, s[2].y2, s[3].y2);
        int i = skewDepth;

        for (; i + 2 <= count; i += 2)
        {
            side[i - skewDepth] = t.next (step (c, side, i, x1, x2, y1, y2));
            side[i + 1 - skewDepth] = t.next (step (c, side, i + 1, x2, x1, y2, y1));
        }

        if (i < count)
        {
            side[i - skewDepth] = t.next (step (c, side, i, x1, x2, y1, y2));
            std::swap (x1, x2);
            std::swap (y1, y2);
        }

        alignas (32) double lanes[4][4];
        x1.store (lanes[0]);
        x2.store (lanes[1]);
        y1.store (lanes[2]);
        y2.store (lanes[3]);

        for (size_t lane = 0; lane < s.size(); ++lane)
            s[lane] = { lanes[0][lane], lanes[1][lane], lanes[2][lane], lanes[3][lane] };

        tail = t;
    }
};
#endif

#if JUCE_USE_SSE_INTRINSICS
template <bool ramping, typename Form>
void VDQStereoizerProcessor::SideChain::runPiece (Running& r, int first, int count) noexcept
{
    alignas (32) double side[pieceLength];

    // The way in, then the first steps: the frames the skew gives each all-pass before every
    // section has one.
    Form::head (*this, r, first, side, count);

    {
        std::array<double, skewDepth> frames;
        std::copy (side, side + skewDepth, frames.begin());

        for (size_t k = 0; k < allPass.size(); ++k)
            for (size_t i = 0; i < skewDepth - 2 * k; ++i)
                frames[i] = allPassStep (k, frames[i]);
    }

    FrameTail tail { r.combs[2], comb3Mix, toneC, toneOneMinusC, r.toneState, highPass, r.highPass };
    Form::allPasses (*this, side, count, tail);

    // The last frames: each all-pass's two newest outputs, then what it still owes.
    {
        auto& states = p.allPassStates;
        std::array<double, skewDepth> frames { states[0].y2, states[0].y1 };
        size_t owed = 2;

        for (size_t k = 1; k < allPass.size(); ++k)
        {
            std::array<double, skewDepth> next { states[k].y2, states[k].y1 };

            for (size_t i = 0; i < owed; ++i)
                next[2 + i] = allPassStep (k, frames[i]);

            frames = next;
            owed += 2;
        }

        for (int i = 0; i < skewDepth; ++i)
            side[count - skewDepth + i] = tail.next (frames[(size_t) i]);
    }

    r.combs[2] = tail.comb;
    r.toneState = tail.tone;
    r.highPass = tail.state;

    if (! ramping && fadeSettled)
        Form::emit (*this, r, first, side, count);
    else
        for (int i = 0; i < count; ++i)
            emit<ramping> (r, first + i, side[i]);
}
#endif

template <bool ramping>
void VDQStereoizerProcessor::SideChain::run (int numSamples) noexcept
{
    // The states that move per frame, in locals while the frames run.
    auto r = running;

#if JUCE_USE_SSE_INTRINSICS
    // A comb that reads fewer frames behind than a register's lanes (at very low rates, or a
    // comb that passes its input through) and a block too short for the skew run plainly.
    const auto tooShort = [] (const CombCursor& comb) { return comb.delay < 4; };

    if (numSamples < 2 * skewDepth || std::any_of (r.combs.begin(), r.combs.end(), tooShort))
    {
        runFrames<ramping> (r, 0, numSamples);
        running = r;
        return;
    }

#if VDQ_HAS_AVX_PATHS
    const auto avx = VDQ::avxPathsAvailable();
#endif

    for (int first = 0; first < numSamples;)
    {
        // A piece never leaves fewer frames behind it than the skew needs.
        auto count = std::min (numSamples - first, pieceLength);

        if (const auto rest = numSamples - first - count; rest > 0 && rest < 2 * skewDepth)
            count -= 2 * skewDepth;

#if VDQ_HAS_AVX_PATHS
        if (avx)
            runPiece<ramping, AvxForm> (r, first, count);
        else
#endif
            runPiece<ramping, Sse2Form> (r, first, count);

        first += count;
    }
#else
    runFrames<ramping> (r, 0, numSamples);
#endif

    running = r;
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
