#pragma once

#include "FeedbackDelayLine.h"
#include "OnePoleSmoother.h"
#include "RbjBiquad.h"

#include "framework/core/VDQProcessorBase.h"

#include <array>
#include <atomic>
#include <vector>

/**
    Widens a stereo or mono signal. A side signal is made from delayed copies of the mid signal
    (the comb delays of the chosen mode), shaped by four all-pass sections, an optional third
    comb, a tone low-pass and a high-pass, then added to the left channel and subtracted from the
    right, scaled by (amount / 100)^1.5.

    Modes ("Mode I" to "Mode III"), delays in ms:
        0: comb 2 at 8.5;
        1: comb 2 at 7.4, comb 3 at 16.5 mixed in at 0.5;
        2: comb 1 at 1.43 mixed in, comb 2 at 8.53 scaled by 0.707, comb 3 at 15 mixed in at 0.5.

    With the amount at 0 (and its 50 ms ramp finished) the block leaves the audio untouched.
    A mono output carries the mid of the widened pair, (left + right) / 2, so the level does not
    jump when the width moves.

    The side chain runs in double. Over a block its stages work on different samples at once
    (the first all-pass two samples ahead of the second, and so on), the four all-passes in
    the lanes of one AVX register or two SSE2 ones, the steps that take each sample alone
    over several samples in lanes: each section still sees its samples in order and does the
    same additions and products, so the result is the same bit for bit as running each sample
    through the whole chain before the next, with or without AVX.

    Thread contract: setMode, setTone and setAmount may be called from any thread; they publish
    the setting atomically and the audio thread takes it at the start of its next block (or the
    next prepare takes it), so the filters, delays and smoothers are only ever touched by the
    thread that prepares and processes.
*/
class VDQStereoizerProcessor : public juce::VDQProcessorBase
{
public:
    VDQStereoizerProcessor();
    ~VDQStereoizerProcessor() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** Mode 0..2 ("Mode I" to "Mode III"); another value is stored and changes nothing. Any thread. */
    void setMode (int newMode) noexcept;
    // clang-format off
    int getMode() const noexcept            { return mode.load(); }

    /** Tone in percent, 0..100 (held inside that range; a value that is not a number is
        ignored). Brighter side, higher high-pass corner and less side gain as it rises. Any thread. */
    void setTone (float newTone) noexcept;
    float getTone() const noexcept          { return tone.load(); }

    /** Width amount in percent, 0..100 (held inside that range; a value that is not a number is
        ignored); ramps over 50 ms once prepared. Any thread. */
    void setAmount (float newAmount) noexcept;
    float getAmount() const noexcept        { return amount.load(); }

    /** Processing state, for inspection between blocks on the processing thread. */
    int getCombDelaySamples (int comb) const noexcept;
    float getSmoothedAmount() const noexcept        { return amountSmoother.getCurrentValue(); }
    int getAmountRampSteps() const noexcept         { return amountRampSteps; }
    // clang-format on

    static constexpr int numCombs = 3;

private:
    /** The state of one second-order section of the side chain (direct form I). */
    struct SectionState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    struct SideChain;

    void applyPendingSettings() noexcept;
    void applyMode (int newMode) noexcept;
    void applyTone (float newTone) noexcept;
    void designAllPasses() noexcept;

    std::atomic<int> mode { 0 };
    std::atomic<float> tone { 50.0f };
    std::atomic<float> amount { 0.0f };

    int appliedMode = 0;
    float appliedTone = 50.0f;

    // Mix of comb 1, scale of comb 2, mix of comb 3 (the mode table).
    double comb1Mix = 0.0, comb2Scale = 1.0, comb3Mix = 0.0;
    double sideGain = 1.5;

    juce::LinearSmoothedValue<float> amountSmoother { 0.0f };
    float scaledAmount = 0.0f; // the amount that sideScale = (amount / 100)^1.5 belongs to
    double sideScale = 0.0;
    int amountRampSteps = 0;

    // Fades the side signal in after construction; never restarted.
    juce::OnePoleSmoother outputFade { 44100, 20.0 };
    juce::OnePoleSmoother toneLowPass { 44100, 5000.0 };
    // The sections' designs; their states are held apart, so that a block can run them in lanes.
    juce::RbjBiquad sideHighPass;
    std::array<juce::RbjBiquad, 4> allPasses;
    SectionState highPassState;
    std::array<SectionState, 4> allPassStates;
    std::array<juce::FeedbackDelayLine, numCombs> combs; // feed-forward (no feedback)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQStereoizerProcessor)
};
