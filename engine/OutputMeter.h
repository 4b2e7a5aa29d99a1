#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace halvorand
{

/**
    The output meters' 60 Hz band-pass and peaks: JUCE's design, run as juce::dsp::IIR::Filter
    runs a block (transposed direct form II, its state snapped to 0 after each block), per
    channel; with SSE both channels side by side, the same bits as one at a time.

    Thread contract: prepare() before processing; reset() and measure() on the audio thread,
    which they never block and for which they allocate nothing.
*/
class OutputMeter
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    /** The peaks of the filtered channels of the block (a second channel only for a stereo
        buffer). */
    std::array<float, 2> measure (const juce::AudioBuffer<float>& buffer) noexcept;

    /** A channel's two filter states, carried into the next block. */
    const std::array<float, 2>& getStates (size_t channel) const noexcept { return states[channel]; }

    /** Whether a channel's filter holds nothing, so that silence need not run through it. */
    bool isAtRest (size_t channel) const noexcept { return atRest[channel]; }

private:
    /** A channel's filter state and peak after a block, and whether it now holds nothing. */
    void finish (size_t channel, float lv1, float lv2, float peak, int numSamples) noexcept;

    /** One channel (or, without SSE, both) sample by sample. */
    template <int numChannels>
    void runPlainly (const juce::AudioBuffer<float>& buffer, int firstChannel, std::array<float, 2>& peaks) noexcept;

    /** Both channels at once, in the lanes of one SSE register where there is SSE. */
    void runBoth (const juce::AudioBuffer<float>& buffer, std::array<float, 2>& peaks) noexcept;

    std::array<float, 5> coefficients {};
    // clang-format off
    std::array<std::array<float, 2>, 2> states {};   // per channel
    std::array<bool, 2> atRest { true, true };        // the channel's filter holds nothing
    // clang-format on
};

} // namespace halvorand
